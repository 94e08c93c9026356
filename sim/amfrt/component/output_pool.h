// The fixed pool of output surfaces of one decoding session. It has `size` slots; a slot is
// free, or in use from the moment the decoding thread takes it until the surface comes
// back: when the session discards an undelivered picture (Return), or when the consumer
// releases the last reference to a surface that QueryOutput handed out (TakeBack).
//
// A hardware decoder sets its surfaces up when it is initialised, not at its first picture:
// Prepare makes the free slots' surfaces for the size the session starts with, as many as
// fit in kMostPreparedBytes (a session initialised for huge pictures makes its surfaces as
// they are needed), and writes each once, since fresh memory costs its first writer a page
// fault a page (milliseconds for a 1920x1080 surface). Other surfaces are made on demand in
// the size and format of the picture that needs one; a free surface of another size or
// format is replaced, so the pool follows mid-stream changes.
//
// Interrupt moves the pool to a new epoch: a Take waiting for a free slot on behalf of an
// older epoch gives up, which is how Flush and Terminate stop a decoding thread that waits.
//
// Threading: every method is safe from any thread. Lock order: a session may call the pool
// while it holds its own lock; the pool never calls out while it holds its lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "qdx/ref_ptr.h"
#include "runtime/context.h"
#include "runtime/surface.h"

namespace amfrt {

class OutputPool final : public SurfaceHome, public std::enable_shared_from_this<OutputPool> {
 public:
  enum class TakeStatus { Taken, Interrupted, AllocationFailed };

  OutputPool(qdx::AMFPtr<Context> context, int size);

  // Waits for a free slot and gives a surface of this size and format with no reference
  // (the caller owns the slot). Interrupted when the pool's epoch is no longer `epoch` or
  // the pool is closed.
  TakeStatus Take(amf::AMF_SURFACE_FORMAT format, int width, int height, uint64_t epoch, Surface** surface);
  // Makes surfaces for the free slots, for pictures of this size and format; stops at the
  // first that cannot be made (the picture that needs it tries again).
  void Prepare(amf::AMF_SURFACE_FORMAT format, int width, int height);
  // Gives back a slot's surface that has no references (an undelivered picture).
  void Return(Surface* surface);
  bool TakeBack(Surface* surface) override;

  int FreeSlots() const;
  uint64_t Epoch() const;
  void Interrupt();
  // Destroys the free surfaces; surfaces that come back later are destroyed too. Surfaces
  // keep their pool alive, so the pool's owner must close it.
  void Close();

 private:
  // 16 surfaces of 1920x1080 NV12, 5 of 3840x2160.
  static constexpr size_t kMostPreparedBytes = size_t(64) << 20;

  static bool Fits(Surface* surface, amf::AMF_SURFACE_FORMAT format, int width, int height);

  const qdx::AMFPtr<Context> context_;
  const int size_;
  mutable std::mutex mutex_;
  std::condition_variable slotFreed_;
  std::deque<Surface*> free_;  // surfaces of free slots, oldest returned first
  int inUse_ = 0;
  bool closed_ = false;
  // Changed under mutex_, so that a waiting Take sees it, but read without it: the decoding
  // and writer threads ask for it several times a picture, and the lock's line, which every
  // thread writes, would cross processors each time. On a line of its own, which only a
  // flush writes: aligned, and last, so that the pool's size rounded up to its alignment
  // leaves the rest of the line empty.
  alignas(64) std::atomic<uint64_t> epoch_{0};
};

}  // namespace amfrt
