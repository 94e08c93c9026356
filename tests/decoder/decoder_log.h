// The decoder's own lines of a captured log, without those of the eligibility checks
// (which have tests of their own).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace decoder_test {

std::vector<std::string> DecoderLines(const std::vector<std::string>& log);

// The lines of `log` that are in `wanted`, in their order: a log checked against a list
// of lines with the other lines of the run set aside.
std::vector<std::string> LinesAmong(const std::vector<std::string>& log,
                                    const std::vector<std::string>& wanted);
size_t CountOf(const std::vector<std::string>& log, const std::string& line);

}  // namespace decoder_test
