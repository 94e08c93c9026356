/*
 * Lends output surfaces to the decoding side and takes them back, with inUse_ counting the slots
 * lent and free_ holding the surfaces ready for reuse. Take reserves a slot first and then finds
 * or makes a surface for it; Return and TakeBack release the slot and wake waiting takers.
 * Surfaces are made and destroyed outside mutex_, which guards just the bookkeeping.
 */
#include "component/output_pool.h"

#include <algorithm>
#include <cstring>

namespace amfrt {

OutputPool::OutputPool(qdx::AMFPtr<Context> context, int size) : context_(std::move(context)), size_(size) {}

OutputPool::TakeStatus OutputPool::Take(amf::AMF_SURFACE_FORMAT format, int width, int height, uint64_t epoch,
                                        Surface** surface) {
  *surface = nullptr;
  Surface* unfit = nullptr;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    slotFreed_.wait(lock, [&] { return closed_ || epoch_ != epoch || inUse_ < size_; });
    // Tested again after the wait, because a free slot may have ended it too: an outdated or
    // closed request gets no slot even if one is free.
    if (closed_ || epoch_ != epoch) return TakeStatus::Interrupted;
    ++inUse_;
    auto fit =
        std::find_if(free_.begin(), free_.end(), [&](Surface* s) { return Fits(s, format, width, height); });
    if (fit != free_.end()) {
      *surface = *fit;
      free_.erase(fit);
      return TakeStatus::Taken;
    }
    // No free surface fits: the slot's old surface, if it has one, makes room for a new one.
    if (int(free_.size()) > size_ - inUse_) {
      // With 4 slots of which 2 are now in use, free_ may keep 2 surfaces; a third belongs to the
      // slot just taken and is dropped. With 2 or fewer, that slot had no surface yet.
      unfit = free_.front();
      free_.pop_front();
    }
  }
  delete unfit;
  if (context_->MakeSurface(format, width, height, shared_from_this(), surface) == amf::AMF_OK) {
    return TakeStatus::Taken;
  }
  // The slot was reserved before the allocation, so a failure must give it back or the pool would
  // shrink by one.
  std::lock_guard<std::mutex> lock(mutex_);
  --inUse_;
  slotFreed_.notify_all();
  return TakeStatus::AllocationFailed;
}

void OutputPool::Prepare(amf::AMF_SURFACE_FORMAT format, int width, int height) {
  // The resource's rows: luma rounded up to even, then half as many of chroma.
  const size_t lumaRows = size_t((height + 1) & ~1);
  const size_t bytes = size_t((width + 1) & ~1) * size_t(BytesPerSample(format)) * lumaRows * 3 / 2;
  // For 3840x2160 at one byte a sample, a surface counts as 12441600 bytes, so at most 5 are made
  // however many slots are free.
  const size_t count = std::min(size_t(FreeSlots()), kMostPreparedBytes / bytes);
  for (size_t n = 0; n < count; ++n) {
    Surface* surface = nullptr;
    if (context_->MakeSurface(format, width, height, shared_from_this(), &surface) != amf::AMF_OK) return;
    surface->Memory().Store([&](const MappedPicture& target) {
      for (size_t row = 0; row < lumaRows; ++row)
        std::memset(target.luma + row * target.pitch, 0, target.pitch);
      for (size_t row = 0; row < lumaRows / 2; ++row)
        std::memset(target.chroma + row * target.pitch, 0, target.pitch);
    });
    // inUse_ stays as it is: these surfaces belong to slots that are still free.
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(surface);
  }
}

void OutputPool::Return(Surface* surface) {
  if (!TakeBack(surface)) delete surface;
}

// False means the pool is closed and has not kept the surface, so the caller must destroy it, as
// Return does.
bool OutputPool::TakeBack(Surface* surface) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return false;
  --inUse_;
  free_.push_back(surface);
  slotFreed_.notify_all();
  return true;
}

int OutputPool::FreeSlots() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return size_ - inUse_;
}

uint64_t OutputPool::Epoch() const { return epoch_.load(std::memory_order_acquire); }

void OutputPool::Interrupt() {
  std::lock_guard<std::mutex> lock(mutex_);
  epoch_.fetch_add(1, std::memory_order_release);
  slotFreed_.notify_all();
}

void OutputPool::Close() {
  std::deque<Surface*> doomed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    doomed.swap(free_);
    slotFreed_.notify_all();
  }
  for (Surface* surface : doomed) delete surface;
}

bool OutputPool::Fits(Surface* surface, amf::AMF_SURFACE_FORMAT format, int width, int height) {
  return surface->GetFormat() == format && surface->Width() == width && surface->Height() == height;
}

}  // namespace amfrt
