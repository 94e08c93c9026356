// Checks of one delivered DecodedFrame: the record's fixed fields, its time, and the pixels
// of its native surface read back and compared with the model backend's picture.
#pragma once

#include <cstdint>

#include "model_pictures.h"
#include "records/records.h"

namespace qdx::wintest {

struct FrameExpectation {
  ModelPicture model;
  int64_t pts = 0;
  uint32_t kind = 0;           // kFrameKindD3D9Surface or kFrameKindD3D11Texture
  void* hostDevice = nullptr;  // the device the surface must live on; null: not checked
};

// Adds a failure for every way in which `frame` is not the expected frame.
void ExpectFrame(const DecodedFrame& frame, const FrameExpectation& expected);

}  // namespace qdx::wintest
