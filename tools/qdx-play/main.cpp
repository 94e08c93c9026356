// qdx-play: the project's host program. One mode per run, chosen by its flag.
#include <cstdio>
#include <string>
#include <vector>

#include "modes.h"

namespace {

// main dispatches from this table and PrintUsage prints it in the same order, so a new mode needs
// a row here.
const qdxplay::Mode kModes[] = {
    {"-i", qdxplay::kDecodeUsage, qdxplay::RunDecodeMode},
    {"--access-units", qdxplay::kAccessUnitsUsage, qdxplay::RunAccessUnits},
    {"--check", qdxplay::kCheckUsage, qdxplay::RunCheck},
};

void PrintUsage(FILE* out) {
  std::fputs("usage: qdx-play MODE [OPTIONS]   (qdx-play --help for this text)\n", out);
  for (const qdxplay::Mode& mode : kModes) std::fprintf(out, "\n%s", mode.usage);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return 0;
    }
    // The pass stops at the first match, whatever surrounds it: `--help -i f` prints the usage
    // text, while `-i f --help` reaches RunDecodeMode with --help still among its arguments.
    for (const qdxplay::Mode& mode : kModes) {
      if (arg == mode.flag) return mode.run(args);
    }
  }
  std::fputs("qdx-play: no mode given\n", stderr);
  PrintUsage(stderr);
  return 1;
}
