#include "resource_pixels.h"

#include <cassert>

namespace winapi_d3d {

ResourcePixels::ResourcePixels(CopyEngine& engine, PixelLayout layout, UINT width, UINT height)
    : engine_(engine), image_(std::make_shared<PixelImage>(layout, width, height)) {}

void ResourcePixels::QueueCopyFrom(ResourcePixels& source, const PixelRect& from, UINT x, UINT y) {
  assert(&source.engine_ == &engine_);
  const CopyEngine::Ticket ticket = engine_.Submit(CopyJob{source.image_, image_, from, x, y});
  source.lastCopy_ = ticket;
  lastCopy_ = ticket;
}

void ResourcePixels::AwaitIdle(std::unique_lock<DeviceLock>& guard) const {
  assert(guard.owns_lock());
  // A copy queued while the guard was let go gives a later ticket: wait for that one too.
  for (CopyEngine::Ticket ticket = lastCopy_; !engine_.IsDone(ticket); ticket = lastCopy_) {
    guard.unlock();
    engine_.WaitFor(ticket);
    guard.lock();
  }
}

}  // namespace winapi_d3d
