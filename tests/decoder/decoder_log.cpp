#include "decoder_log.h"

#include <algorithm>

namespace decoder_test {
namespace {

// Beginnings of every line that the decoder instance writes. The eligibility checks'
// "[CAMFDecoder]checkAMDCard begin" and the like have no space after the tag.
const char* const kDecoderPrefixes[] = {
    "CAMFDecoder", "[CAMFDecoder] check", "[CAMFDecoder]AMF init", "[qdxAMF.dll]", "find 10BitHigherFormat",
    "amf Reset",   "PutData failed",      "AllocBuffer failed",    "GetFrame",
};

bool IsDecoderLine(const std::string& line) {
  // "CAMFDecoder[312] ..." and the like are site lines of the driver query.
  if (line.rfind("CAMFDecoder[", 0) == 0) return false;
  for (const char* prefix : kDecoderPrefixes)
    if (line.rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace

std::vector<std::string> DecoderLines(const std::vector<std::string>& log) {
  std::vector<std::string> lines;
  for (const std::string& line : log)
    if (IsDecoderLine(line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> LinesAmong(const std::vector<std::string>& log,
                                    const std::vector<std::string>& wanted) {
  std::vector<std::string> lines;
  for (const std::string& line : log)
    if (std::find(wanted.begin(), wanted.end(), line) != wanted.end()) lines.push_back(line);
  return lines;
}

size_t CountOf(const std::vector<std::string>& log, const std::string& line) {
  return size_t(std::count(log.begin(), log.end(), line));
}

}  // namespace decoder_test
