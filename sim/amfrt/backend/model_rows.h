// The model backend's pictures written at memory speed: each row of a plane is the plane's
// first row plus a constant (model_picture.h: samples grow by a fixed step down a column),
// so a picture costs one pass of additions sixteen bytes at a time, not a formula per sample.
#pragma once

#include <cstddef>
#include <cstdint>

namespace amfrt {

// Fills `height` rows of `width` samples (bytes for 8 bits, little-endian 16-bit words for
// 10), `stride` bytes apart, with ModelSample(seed, index, plane, x, y, bits).
void FillModelPlane(uint32_t seed, int index, int plane, int bits, int width, int height, uint8_t* samples,
                    ptrdiff_t stride);

}  // namespace amfrt
