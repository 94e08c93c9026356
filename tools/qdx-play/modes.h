// The modes of qdx-play. Each mode takes the whole command line (without the program
// name), reads the options it knows and returns the process's exit code; main.cpp
// picks the mode by the first argument that is a mode's flag.
#pragma once

#include <string>
#include <vector>

namespace qdxplay {

struct Mode {
  const char* flag;
  const char* usage;  // for --help: the mode's synopsis and options, each line ending in \n
  int (*run)(const std::vector<std::string>& args);
};

// --access-units FILE: the access units that the plug-in's H.264 parser cuts from a file
// (access_units.cpp), or with --bench the splitter's speed against FFmpeg's parser.
extern const char kAccessUnitsUsage[];
int RunAccessUnits(const std::vector<std::string>& args);

// --check [HOST OPTIONS]: whether the plug-in's adapter and driver checks admit the machine
// that the options describe (check.cpp).
extern const char kCheckUsage[];
int RunCheck(const std::vector<std::string>& args);

// -i FILE: the file decoded through the plug-in as a host decodes it, or with --bench timed
// against libavcodec (decode_mode.cpp).
extern const char kDecodeUsage[];
int RunDecodeMode(const std::vector<std::string>& args);

}  // namespace qdxplay
