#include "shared_pixel_memory.h"

#include <atomic>
#include <utility>

namespace winapi_d3d {

struct SharedPixelMemory::Block {
  explicit Block(PixelMemory bytes) : memory(std::move(bytes)) {}

  std::atomic<unsigned> holders{1};
  PixelMemory memory;
};

SharedPixelMemory::SharedPixelMemory(PixelMemory memory) : block_(new Block(std::move(memory))) {}

SharedPixelMemory::SharedPixelMemory(const SharedPixelMemory& other) : block_(other.block_) {
  // The caller holds `other`, so the count cannot reach zero meanwhile.
  block_->holders.fetch_add(1, std::memory_order_relaxed);
}

SharedPixelMemory& SharedPixelMemory::operator=(const SharedPixelMemory& other) {
  if (other.block_ == block_) return *this;
  other.block_->holders.fetch_add(1, std::memory_order_relaxed);
  Drop();
  block_ = other.block_;
  return *this;
}

SharedPixelMemory::~SharedPixelMemory() { Drop(); }

uint8_t* SharedPixelMemory::get() const { return block_->memory.get(); }

void SharedPixelMemory::MarkWritten() { winapi_d3d::MarkWritten(block_->memory); }

bool SharedPixelMemory::IsShared() const {
  // Acquire: pairs with the release of the holders that let go, whose reads of the memory
  // must come before this holder's writes.
  return block_->holders.load(std::memory_order_acquire) > 1;
}

void SharedPixelMemory::Drop() {
  if (block_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
}

}  // namespace winapi_d3d
