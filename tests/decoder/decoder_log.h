// The decoder's own lines of a captured log, without those of the eligibility checks
// (which have tests of their own).
#pragma once

#include <string>
#include <vector>

namespace decoder_test {

std::vector<std::string> DecoderLines(const std::vector<std::string>& log);

}  // namespace decoder_test
