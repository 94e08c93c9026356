// The model backend's synthetic pictures, written out so that tests can predict every
// sample. Picture `index` (0 for the first buffer decoded after Init or Flush) of an input
// buffer whose bytes hash to `seed` has, at (x, y) of plane p (0 luma, 1 U, 2 V; chroma at
// half resolution), the sample ModelSample(seed, index, p, x, y, bits), with 8 bits for an
// NV12 component and 10 bits for a P010 one. Its size is the one given to Init and its
// time the buffer's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace amfrt {

// 32-bit FNV-1a of the buffer's bytes.
inline uint32_t ModelSeed(const uint8_t* data, size_t size) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

inline unsigned ModelSample(uint32_t seed, int index, int plane, int x, int y, int bits) {
  uint32_t base = (seed >> (8 * plane)) + uint32_t(index) * (7u + 2u * uint32_t(plane));
  uint32_t value = base + uint32_t(x) * uint32_t(plane + 1) + uint32_t(y) * uint32_t(3 - plane);
  return value & ((1u << bits) - 1u);
}

}  // namespace amfrt
