// The plug-in's host error codes in words, for messages such as
// "refused: adapter not supported (0x11000042)".
#pragma once

#include <cstdint>
#include <string>

namespace qdxplay {

// "adapter not supported (0x11000042)"; a code of 0 is a refusal that records none.
std::string DescribeHostError(uint32_t code);

}  // namespace qdxplay
