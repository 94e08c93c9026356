#include "host_error_text.h"

#include <cstdio>

namespace qdxplay {
namespace {

const char* Words(uint32_t code) {
  switch (code) {
    case 0x1100003E: return "decoder initialisation failed";
    case 0x1100003D: return "decoder configuration refused";
    case 0x11000040: return "no AMF context";
    case 0x11000041: return "decoder flush failed";
    case 0x11000042: return "adapter not supported";
    case 0x11000043: return "10-bit stream not supported on this device";
    case 0x10000005: return "no memory for the codec configuration";
    case 0: return "no error code";
    default: return "unknown error";
  }
}

}  // namespace

std::string DescribeHostError(uint32_t code) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08x", code);
  return std::string(Words(code)) + " (" + hex + ")";
}

}  // namespace qdxplay
