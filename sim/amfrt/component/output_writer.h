// The writer stage of a decoding session: a thread of its own that stores decoded pictures
// into their output surfaces (NV12 / P010 on the context's device) and queues the surfaces
// for QueryOutput in the order the pictures came. A hardware decoder's output engine works
// beside its decoding engine in the same way, so the decoding thread goes on with the next
// picture while the last one is written.
//
// Every picture comes with a slot of the session's output pool that the decoding thread
// took for the pool's epoch at that time; a picture whose epoch has passed (Flush or
// Terminate moved the pool on) is not delivered, its surface goes back to the pool.
//
// Pictures that come close together (small ones, from a fast decoder) would each cost the
// decoding thread a wake-up of a writer that sleeps between them, which takes longer than
// writing such a picture. So a writer whose last wait for work was short first watches for
// the next picture for a short while before it sleeps; one that waited long sleeps at once.
//
// Threading: every method is safe from any thread. Lock order: the writer calls the pool
// while it holds its lock, and the session may call the writer while it holds its own.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "backend/picture.h"
#include "component/output_pool.h"

namespace amfrt {

class OutputWriter {
 public:
  OutputWriter(std::shared_ptr<OutputPool> pool, amf::AMF_SURFACE_FORMAT format);
  // Close.
  ~OutputWriter();
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  // Queues `picture` to be written into `surface`, a slot taken for `epoch`, and queued for
  // Take once written and `due` has come. False when that epoch has already passed: the
  // surface is then back in the pool and the picture is counted as discarded.
  bool Write(DecodedPicture picture, Surface* surface, uint64_t epoch,
             std::chrono::steady_clock::time_point due);
  // Every picture of `epoch` has been queued: once they are written, Take reports the end.
  void End(uint64_t epoch);
  // AMF_OK with the oldest written surface (no reference yet), else AMF_EOF after the end,
  // else AMF_REPEAT.
  amf::AMF_RESULT Take(Surface** surface);
  // Drops the pictures not yet taken and forgets the end. Call it after the pool's
  // Interrupt, so that a picture being written meanwhile is not delivered either.
  void Clear();
  // Stops the thread and drops every picture not yet taken; the writer takes no more.
  void Close();

 private:
  // A picture to write, or the end of a drain when it has no surface.
  struct Job {
    DecodedPicture picture;
    Surface* surface;
    uint64_t epoch;
    std::chrono::steady_clock::time_point due;
  };

  void Run();
  // On the writer thread, under the lock: returns once there is a job or the writer closes.
  void AwaitJob(std::unique_lock<std::mutex>& lock);
  // On the writer thread, without the lock: false when Direct3D refused the picture.
  bool Store(const Job& job) const;
  // Under the lock.
  bool Stale(uint64_t epoch) const;
  // Gives a slot's surface back to the pool, counting its picture as discarded.
  void Discard(Surface* surface) const;

  const std::shared_ptr<OutputPool> pool_;
  const amf::AMF_SURFACE_FORMAT format_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;  // oldest first
  bool closing_ = false;
  // The writer sleeps until it is woken for a job (not while it watches or waits for a
  // picture's time): only then does Write wake it.
  bool asleep_ = false;
  // What Take hands out, under a lock of its own, so that a consumer asking for pictures
  // does not hold up the decoding thread that queues them. Taken after mutex_ when both are.
  mutable std::mutex readyMutex_;
  std::deque<Surface*> ready_;  // written surfaces, no references yet, oldest first
  bool endOfStream_ = false;
  // Counts every job queued and the close, so that the writer can watch for them without the
  // lock; changed under the lock.
  std::atomic<uint64_t> arrivals_{0};
  // How long the writer's last wait for work lasted; the writer thread's own.
  std::chrono::steady_clock::duration lastIdle_ = std::chrono::steady_clock::duration::max();

  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace amfrt
