// The error codes that the host reads back from a decoder instance: through Create's
// errorOut when initialisation fails, and through LastError. An instance records the
// last one it met and never clears it. Some refusals record no code at all; their
// code paths say so.
// Plain constants, usable from any thread.
#pragma once

#include <cstdint>

namespace HostError {

// The AMF runtime could not be bound or initialised, the context could not be set up on
// the device, the decoder component could not be created, set up or initialised, or a
// rebuild after a failed flush failed.
constexpr uint32_t kDecoderInitFailed = 0x1100003E;
// The component refused the stream's codec configuration, or gave no capabilities.
constexpr uint32_t kConfigurationRefused = 0x1100003D;
// The AMF factory gave no context.
constexpr uint32_t kNoContext = 0x11000040;
// The component's flush failed during a reset.
constexpr uint32_t kFlushFailed = 0x11000041;
// The graphics adapter is not one this plug-in decodes on.
constexpr uint32_t kAdapterRefused = 0x11000042;
// A 10-bit stream that cannot be decoded here: 10-bit H.264, or 10-bit H.265 without
// a Direct3D 11 device.
constexpr uint32_t kTenBitUnsupported = 0x11000043;
// The host-memory buffer for the codec configuration could not be allocated or mapped.
constexpr uint32_t kNoConfigurationMemory = 0x10000005;

}  // namespace HostError
