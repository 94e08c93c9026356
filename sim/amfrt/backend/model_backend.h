// The deterministic model backend: one synthetic picture (model_picture.h) per input
// buffer, output in submission order at once. It decodes nothing, so it runs on every
// build and lets tests predict each picture; it writes a picture at memory speed
// (model_rows.h) into sample memory that it takes back once the picture is released, so
// that it is never what limits a component that stands for fast hardware.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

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
  class SampleMemory;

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
  std::shared_ptr<SampleMemory> memory_;  // shared with the pictures that are out
};

}  // namespace amfrt
