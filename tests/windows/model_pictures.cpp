/*
 * Recomputes every sample that the model backend should have produced and compares it with the
 * picture read back from a surface. The sample format and the surface size are checked first, so
 * that no sample is read outside the picture. The first mismatch ends the search and is returned
 * as text; an empty string means equal.
 */
#include "model_pictures.h"

#include "sim/amfrt/backend/model_picture.h"

namespace qdx::wintest {

std::string DifferenceFromModel(const ReadBackPicture& picture, const ModelPicture& model) {
  if ((model.bits == 8) != (picture.bytesPerSample == 1)) {
    return "the surface holds " + std::to_string(picture.bytesPerSample) + "-byte samples for " +
           std::to_string(model.bits) + "-bit output";
  }
  // The pitch is in bytes: a 64-pixel row of 10-bit samples needs 64 x 2 = 128.
  if (picture.lumaRows < model.height ||
      picture.pitch < size_t(model.width) * size_t(picture.bytesPerSample)) {
    return "the surface is smaller than the " + std::to_string(model.width) + "x" +
           std::to_string(model.height) + " picture";
  }
  const uint32_t seed = amfrt::ModelSeed(model.inputBytes.data(), model.inputBytes.size());
  for (int plane = 0; plane < 3; ++plane) {
    // Chroma is halved in both directions and rounded up, so a 33-pixel row has 17 chroma samples.
    const int width = plane == 0 ? model.width : (model.width + 1) / 2;
    const int height = plane == 0 ? model.height : (model.height + 1) / 2;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const unsigned value = amfrt::ModelSample(seed, model.index, plane, x, y, model.bits);
        // P010 keeps the ten bits at the top of its 16-bit word: 1023 is stored as 65472.
        const unsigned stored = model.bits == 8 ? value : value << 6;
        const unsigned read = picture.Sample(plane, x, y);
        if (read != stored) {
          return "plane " + std::to_string(plane) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
                 "): read " + std::to_string(read) + ", the model made " + std::to_string(stored);
        }
      }
    }
  }
  return {};
}

}  // namespace qdx::wintest
