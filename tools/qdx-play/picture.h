// A decoded picture in FFmpeg's planar layout, as framemd5 and y4m take it: the Y plane, then
// U, then V, each row packed without padding; chroma at half width and height, rounded up.
// 8-bit pictures are yuv420p, 10-bit ones yuv420p10le (two bytes per sample, little-endian).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qdxplay {

struct Picture {
  int width = 0;
  int height = 0;
  int bitDepth = 8;
  std::vector<uint8_t> bytes;
};

// A picture in a surface's semi-planar memory: NV12 (8-bit) or P010 (16-bit samples holding
// 10 bits in their high bits), luma rows then interleaved UV rows, both at one pitch.
struct SemiPlanarView {
  const uint8_t* luma = nullptr;
  const uint8_t* chroma = nullptr;
  size_t pitch = 0;
  int width = 0;
  int height = 0;
  int bitDepth = 8;  // 8: NV12, 10: P010
};

// Bytes of a planar picture of this size and depth.
size_t PlanarSize(int width, int height, int bitDepth);

// The planar picture held by the surface memory; exact for both formats.
Picture PlanarFromSemiPlanar(const SemiPlanarView& view);

}  // namespace qdxplay
