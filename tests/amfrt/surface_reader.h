// Reads a decoded AMF surface back from its Direct3D resource (LockRect for Direct3D 9, a
// staging copy and Map for Direct3D 11) and de-interleaves it into the planar layout that
// FFmpeg's framemd5 hashes: yuv420p for NV12, yuv420p10le for P010.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/amf/interfaces.h"

namespace amfrt_test {

struct PlanarPicture {
  int width = 0;
  int height = 0;
  int bits = 8;
  std::vector<uint8_t> bytes;  // Y, U, V; 10-bit samples as 16-bit little-endian words

  // The sample at (x, y) of plane 0 (Y), 1 (U) or 2 (V).
  unsigned Sample(int plane, int x, int y) const;
};

// Fails the calling test (ADD_FAILURE) and returns an empty picture when it cannot read.
PlanarPicture ReadSurface(amf::AMFSurface* surface);
std::string Md5Hex(const std::vector<uint8_t>& bytes);

}  // namespace amfrt_test
