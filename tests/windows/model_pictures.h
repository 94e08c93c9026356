// The pictures that the runtime stand-in's model backend makes, predicted from its rule
// (sim/amfrt/backend/model_picture.h): the n-th buffer decoded since the component's Init
// or Flush, with bytes B, gives picture n of seed ModelSeed(B).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "surface_readback.h"

namespace qdx::wintest {

struct ModelPicture {
  std::vector<uint8_t> inputBytes;  // the buffer the component decoded
  int index = 0;                    // its place since Init or Flush
  int width = 0;
  int height = 0;
  int bits = 8;  // 8 for NV12 output, 10 for P010
};

// Empty when every luma and chroma sample of `picture` inside the picture's size is the
// model's (a 10-bit sample stored in the high bits of its P010 word); otherwise the first
// difference.
std::string DifferenceFromModel(const ReadBackPicture& picture, const ModelPicture& model);

}  // namespace qdx::wintest
