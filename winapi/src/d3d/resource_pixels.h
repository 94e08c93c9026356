// The pixels of one surface or texture as its device's copy engine sees them: shared with
// the copies queued on them (which may outlive the resource), and the ticket of the last
// queued copy that reads or writes them.
#pragma once

#include <memory>
#include <mutex>

#include "copy_engine.h"
#include "device_lock.h"
#include "pixel_image.h"

namespace winapi_d3d {

// Thread-safe under the device's lock: every method but image() and shape() is called with
// it held. The pixels may be read or written only once AwaitIdle has returned (and then
// under the lock, or mapped / locked by the caller); the image's size and layout are fixed
// and may be read at any time.
class ResourcePixels {
 public:
  // Zero-filled. Throws std::bad_alloc when the memory cannot be had.
  ResourcePixels(CopyEngine& engine, PixelLayout layout, UINT width, UINT height);

  const PixelImage& shape() const { return *image_; }
  PixelImage& image() { return *image_; }

  // Queues the copy of the region `from` of `source` to (x, y) of these pixels on the
  // engine, behind every copy queued before. Both are the same device's, and both
  // regions are ones that their images hold; `source` may be these pixels.
  void QueueCopyFrom(ResourcePixels& source, const PixelRect& from, UINT x, UINT y);
  // Whether no queued copy reads or writes these pixels any more.
  bool IsIdle() const { return engine_.IsDone(lastCopy_); }
  // Returns, with `guard` holding the device's lock again, once no queued copy reads or
  // writes these pixels. The guard is let go meanwhile, so the copy engine is not held
  // up by the lock (the caller's own Enter, if any, still holds it) and other threads go
  // on; all the caller knew under the lock must be checked again after.
  void AwaitIdle(std::unique_lock<DeviceLock>& guard) const;

 private:
  CopyEngine& engine_;
  const std::shared_ptr<PixelImage> image_;
  CopyEngine::Ticket lastCopy_ = 0;
};

}  // namespace winapi_d3d
