/*
 * Turns a host error code into fixed words with the number after them in hexadecimal. A code
 * outside the table still shows its number, so a message never loses it.
 */
#include "host_error_text.h"

#include <cstdio>

#include "platform/host_errors.h"

namespace qdxplay {
namespace {

const char* Words(uint32_t code) {
  // clang-format off
  switch (code) {
    case HostError::kDecoderInitFailed: return "decoder initialisation failed";
    case HostError::kConfigurationRefused: return "decoder configuration refused";
    case HostError::kNoContext: return "no AMF context";
    case HostError::kFlushFailed: return "decoder flush failed";
    case HostError::kAdapterRefused: return "adapter not supported";
    case HostError::kTenBitUnsupported: return "10-bit stream not supported on this device";
    case HostError::kNoConfigurationMemory: return "no memory for the codec configuration";
    case 0: return "no error code";
    default: return "unknown error";
  }
  // clang-format on
}

}  // namespace

std::string DescribeHostError(uint32_t code) {
  // "0x", eight digits and the terminator take 11 of these 16 bytes.
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08x", code);
  return std::string(Words(code)) + " (" + hex + ")";
}

}  // namespace qdxplay
