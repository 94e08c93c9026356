// Asks the host's codec library (libvantadec.dll, a build with the FFmpeg interface)
// whether an H.265 configuration decodes to a high-bit-depth pixel format.
//
// Threading: runs on the thread that initialises the decoder (under g_createMutex).
#pragma once

#include <cstdint>

// Whether the host library's pixel-format code stands for 10-bit (or deeper) output.
bool IsHighBitDepthPixelFormat(uint32_t pixelFormat);

// Opens an HEVC decoder of the host's library with this configuration and reports
// whether its pixel format is of high bit depth. A library or function that is
// missing, or a decoder that does not open, only means "not high bit depth".
bool ProbeHevcHighBitDepth(const uint8_t* extraData, int32_t extraDataSize);
