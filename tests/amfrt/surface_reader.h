// Reads a decoded AMF surface back from its Direct3D resource (LockRect for Direct3D 9, a
// staging copy and Map for Direct3D 11) and de-interleaves it into the planar layout that
// FFmpeg's framemd5 hashes: yuv420p for NV12, yuv420p10le for P010.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture.h"  // tools/qdx-play
#include "platform/amf/interfaces.h"

namespace amfrt_test {

// The sample at (x, y) of plane 0 (Y), 1 (U) or 2 (V) of a planar picture.
unsigned SampleAt(const qdxplay::Picture& picture, int plane, int x, int y);

// Fails the calling test (ADD_FAILURE) and returns an empty picture when it cannot read.
qdxplay::Picture ReadSurface(amf::AMFSurface* surface);
std::string Md5Hex(const std::vector<uint8_t>& bytes);

}  // namespace amfrt_test
