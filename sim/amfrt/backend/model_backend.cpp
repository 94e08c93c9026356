#include "backend/model_backend.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "backend/model_picture.h"
#include "backend/model_rows.h"

namespace amfrt {

// Blocks of one picture's samples, each handed out and taken back whole. Pictures are
// released on the session's writer thread while the decoding thread takes new blocks.
class ModelBackend::SampleMemory {
 public:
  // `ready` blocks are made and touched at once, as a hardware decoder makes its pictures'
  // memory when it is initialised, so that the first pictures do not pay for it.
  SampleMemory(size_t bytes, size_t ready) : bytes_(bytes) {
    for (size_t i = 0; i < ready; ++i) {
      free_.emplace_back(new uint8_t[bytes_]);
      std::memset(free_.back().get(), 0, bytes_);
    }
  }

  static std::shared_ptr<uint8_t> Take(const std::shared_ptr<SampleMemory>& memory) {
    uint8_t* block = nullptr;
    {
      std::lock_guard<std::mutex> lock(memory->mutex_);
      if (!memory->free_.empty()) {
        block = memory->free_.back().release();
        memory->free_.pop_back();
      }
    }
    if (!block) block = new uint8_t[memory->bytes_];
    return std::shared_ptr<uint8_t>(block, [memory](uint8_t* used) { memory->Give(used); });
  }

 private:
  // More than a component has pictures out at once; beyond that, blocks go.
  static constexpr size_t kKept = 64;

  void Give(uint8_t* block) {
    std::unique_ptr<uint8_t[]> owned(block);
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.size() < kKept) free_.push_back(std::move(owned));
  }

  const size_t bytes_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<uint8_t[]>> free_;
};

namespace {

// The pictures a stream's start has out at once: one being written, one being copied.
constexpr size_t kReadyBlocks = 2;

int PlaneWidth(int plane, int width) { return plane == 0 ? width : (width + 1) / 2; }
int PlaneHeight(int plane, int height) { return plane == 0 ? height : (height + 1) / 2; }

size_t PictureBytes(int width, int height, int bits) {
  size_t bytes = 0;
  for (int plane = 0; plane < 3; ++plane)
    bytes += size_t(PlaneWidth(plane, width)) * PlaneHeight(plane, height);
  return bytes * (bits == 8 ? 1 : 2);
}

}  // namespace

ModelBackend::ModelBackend(const BackendConfig& config)
    : width_(config.width),
      height_(config.height),
      bits_(config.format == amf::AMF_SURFACE_P010 ? 10 : 8),
      memory_(std::make_shared<SampleMemory>(PictureBytes(width_, height_, bits_), kReadyBlocks)) {}

bool ModelBackend::Send(const uint8_t* data, size_t size, amf::amf_pts pts) {
  pending_.push_back(Pending{ModelSeed(data, size), nextIndex_++, pts});
  return true;
}

bool ModelBackend::Receive(DecodedPicture* picture) {
  if (pending_.empty()) return false;
  const Pending next = pending_.front();
  pending_.pop_front();
  const int bytes = bits_ == 8 ? 1 : 2;
  std::shared_ptr<uint8_t> samples = SampleMemory::Take(memory_);
  PictureView& view = picture->view;
  uint8_t* at = samples.get();
  for (int plane = 0; plane < 3; ++plane) {
    const int width = PlaneWidth(plane, width_);
    const int height = PlaneHeight(plane, height_);
    const ptrdiff_t stride = ptrdiff_t(width) * bytes;
    FillModelPlane(next.seed, next.index, plane, bits_, width, height, at, stride);
    view.planes[plane] = at;
    view.strides[plane] = stride;
    at += stride * height;
  }
  view.width = width_;
  view.height = height_;
  view.bitDepth = bits_;
  view.pts = next.pts;
  picture->samples = std::move(samples);
  return true;
}

void ModelBackend::Flush() {
  pending_.clear();
  nextIndex_ = 0;
}

}  // namespace amfrt
