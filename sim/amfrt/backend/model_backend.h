// The deterministic model backend: one synthetic picture (model_picture.h) per input
// buffer, output in submission order at once. It decodes nothing, so it runs on every
// build and lets tests predict each picture.
#pragma once

#include <deque>

#include "backend/backend.h"

namespace amfrt {

class ModelBackend final : public DecoderBackend {
 public:
  explicit ModelBackend(const BackendConfig& config);

  bool Send(const uint8_t* data, size_t size, amf::amf_pts pts) override;
  void SendEnd() override {}
  bool Receive(DecodedPicture* picture) override;
  void Flush() override;

 private:
  struct Pending {
    uint32_t seed;
    int index;
    amf::amf_pts pts;
  };

  int width_;
  int height_;
  int bits_;
  int nextIndex_ = 0;
  std::deque<Pending> pending_;
};

}  // namespace amfrt
