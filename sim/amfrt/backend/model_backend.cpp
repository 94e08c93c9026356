#include "backend/model_backend.h"

#include <array>
#include <vector>

#include "backend/model_picture.h"

namespace amfrt {

ModelBackend::ModelBackend(const BackendConfig& config)
    : width_(config.width), height_(config.height), bits_(config.format == amf::AMF_SURFACE_P010 ? 10 : 8) {}

bool ModelBackend::Send(const uint8_t* data, size_t size, amf::amf_pts pts) {
  pending_.push_back(Pending{ModelSeed(data, size), nextIndex_++, pts});
  return true;
}

bool ModelBackend::Receive(DecodedPicture* picture) {
  if (pending_.empty()) return false;
  Pending next = pending_.front();
  pending_.pop_front();
  int bytes = bits_ == 8 ? 1 : 2;
  // Each picture gets planes of its own: the writer may still hold the previous one.
  auto planes = std::make_shared<std::array<std::vector<uint8_t>, 3>>();
  PictureView& view = picture->view;
  for (int plane = 0; plane < 3; ++plane) {
    int width = plane == 0 ? width_ : (width_ + 1) / 2;
    int height = plane == 0 ? height_ : (height_ + 1) / 2;
    std::vector<uint8_t>& samples = (*planes)[plane];
    samples.resize(size_t(width) * height * bytes);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        unsigned value = ModelSample(next.seed, next.index, plane, x, y, bits_);
        uint8_t* at = &samples[(size_t(y) * width + x) * bytes];
        at[0] = static_cast<uint8_t>(value);
        if (bytes == 2) at[1] = static_cast<uint8_t>(value >> 8);
      }
    }
    view.planes[plane] = samples.data();
    view.strides[plane] = ptrdiff_t(width) * bytes;
  }
  view.width = width_;
  view.height = height_;
  view.bitDepth = bits_;
  view.pts = next.pts;
  picture->samples = std::move(planes);
  return true;
}

void ModelBackend::Flush() {
  pending_.clear();
  nextIndex_ = 0;
}

}  // namespace amfrt
