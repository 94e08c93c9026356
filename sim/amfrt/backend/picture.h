// A decoded picture as a backend hands it out: planar 4:2:0, 8-bit samples in bytes or
// 10-bit samples in 16-bit little-endian words, at its displayed size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/amf/types.h"

namespace amfrt {

struct PictureView {
  int width = 0;
  int height = 0;
  int bitDepth = 8;  // 8 or 10
  // Y, U, V; chroma planes are (width + 1) / 2 by (height + 1) / 2 samples.
  const uint8_t* planes[3] = {};
  ptrdiff_t strides[3] = {};
  amf::amf_pts pts = 0;
};

// A picture that holds its samples by itself, apart from the backend that decoded it, so
// that the session's writer can store it while the backend decodes the next one. Any
// thread may read and release it.
struct DecodedPicture {
  PictureView view;
  std::shared_ptr<const void> samples;  // owns the memory that view.planes point into
};

}  // namespace amfrt
