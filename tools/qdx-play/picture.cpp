/*
 * Turns a surface's pitched luma and interleaved chroma rows into one tightly packed Y, U, V
 * buffer. PlanarSize fixes the buffer's length, and the copy loops derive their plane offsets from
 * the same rounded chroma size, so the two must change together.
 */
#include "picture.h"

#include <cstring>

namespace qdxplay {
namespace {

int ChromaSize(int lumaSize) { return (lumaSize + 1) / 2; }

uint16_t ReadSample16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void WriteSample16(uint8_t* p, uint16_t value) {
  p[0] = uint8_t(value);
  p[1] = uint8_t(value >> 8);
}

}  // namespace

// For 5x3 at 10 bits: luma 15 samples, each chroma plane 3x2 = 6, so (15 + 12) * 2 = 54 bytes.
// Widening to size_t before multiplying keeps the products out of int arithmetic.
size_t PlanarSize(int width, int height, int bitDepth) {
  const size_t bytesPerSample = bitDepth > 8 ? 2 : 1;
  const size_t luma = size_t(width) * size_t(height);
  const size_t chroma = size_t(ChromaSize(width)) * size_t(ChromaSize(height));
  return (luma + 2 * chroma) * bytesPerSample;
}

Picture PlanarFromSemiPlanar(const SemiPlanarView& view) {
  Picture picture;
  picture.width = view.width;
  picture.height = view.height;
  picture.bitDepth = view.bitDepth;
  picture.bytes.resize(PlanarSize(view.width, view.height, view.bitDepth));

  const bool wide = view.bitDepth > 8;
  const size_t sampleBytes = wide ? 2 : 1;
  const size_t lumaRow = size_t(view.width) * sampleBytes;
  uint8_t* y = picture.bytes.data();
  for (int row = 0; row < view.height; ++row) {
    // Source rows are a pitch apart, target rows only lumaRow, so padding at a row's end is left
    // behind.
    const uint8_t* source = view.luma + size_t(row) * view.pitch;
    uint8_t* target = y + size_t(row) * lumaRow;
    if (!wide) {
      std::memcpy(target, source, lumaRow);
    } else {
      for (int x = 0; x < view.width; ++x) WriteSample16(target + 2 * x, ReadSample16(source + 2 * x) >> 6);
    }
  }

  const int chromaWidth = ChromaSize(view.width);
  const int chromaHeight = ChromaSize(view.height);
  const size_t chromaPlane = size_t(chromaWidth) * size_t(chromaHeight) * sampleBytes;
  uint8_t* u = y + lumaRow * size_t(view.height);
  uint8_t* v = u + chromaPlane;
  for (int row = 0; row < chromaHeight; ++row) {
    const uint8_t* source = view.chroma + size_t(row) * view.pitch;
    const size_t offset = size_t(row) * size_t(chromaWidth) * sampleBytes;
    for (int x = 0; x < chromaWidth; ++x) {
      if (!wide) {
        u[offset + x] = source[2 * x];
        v[offset + x] = source[2 * x + 1];
      } else {
        // A 16-bit UV pair takes four bytes, U first and V two bytes on. The shift moves the ten
        // high bits down: 0xFFC0 becomes 1023.
        WriteSample16(u + offset + 2 * x, ReadSample16(source + 4 * x) >> 6);
        WriteSample16(v + offset + 2 * x, ReadSample16(source + 4 * x + 2) >> 6);
      }
    }
  }
  return picture;
}

}  // namespace qdxplay
