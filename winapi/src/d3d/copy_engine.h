// The copy engine of a software device: the device's copies run on a thread of the engine's
// own, one after another in the order they were submitted, while the caller goes on, as a
// GPU's copy engine does. Whoever looks at a resource's pixels first waits for the ticket
// of the last copy that touches them (resource_pixels.h).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "pixel_image.h"

namespace winapi_d3d {

// The region `from` of `source` to (x, y) of `destination`, as PixelImage::CopyRegion
// takes it. The job shares both images, so they outlive the resources that queued it.
struct CopyJob {
  std::shared_ptr<const PixelImage> source;
  std::shared_ptr<PixelImage> destination;
  PixelRect from;
  UINT x;
  UINT y;
};

// Thread-safe: any thread may submit and wait. Copies run on the engine's thread (started
// with the first submission), never under a lock of the engine or of the device.
class CopyEngine {
 public:
  // Numbers the copies in submission order, from 1; 0 stands for no copy at all.
  using Ticket = uint64_t;

  CopyEngine() = default;
  // Finishes every copy submitted, even while copies are held, then ends the thread.
  ~CopyEngine();
  CopyEngine(const CopyEngine&) = delete;
  CopyEngine& operator=(const CopyEngine&) = delete;

  // Queues the copy behind all earlier ones and returns its ticket. A small copy (a few
  // microseconds' work) or a whole one (which shares its source's memory) with none before
  // it still to make, and a copy that cannot be queued (no memory, no thread), is made here
  // and now instead, after all earlier ones.
  Ticket Submit(CopyJob job);
  // Whether the copy of `ticket`, and so every copy before it, is done.
  bool IsDone(Ticket ticket) const;
  // Returns once the copy of `ticket`, and so every copy before it, is done.
  void WaitFor(Ticket ticket) const;

 private:
  struct Queued {
    Ticket ticket;
    CopyJob job;
  };

  void Run();
  // Makes the copy of `ticket` once every copy before it is done; `lock` holds mutex_. On
  // the engine's thread, `engineCpuNs` is its processor time when last counted.
  void MakeInTurn(Ticket ticket, const CopyJob& job, std::unique_lock<std::mutex>& lock,
                  unsigned long long* engineCpuNs);

  mutable std::mutex mutex_;
  std::condition_variable queued_;        // the engine's thread waits for a copy or stopping_
  mutable std::condition_variable done_;  // waiters wait for doneThrough_
  std::deque<Queued> queue_;
  Ticket submitted_ = 0;
  Ticket doneThrough_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace winapi_d3d
