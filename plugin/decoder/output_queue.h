// The output side of a decoder instance: the pool of destination surfaces, the copies
// ready for the host with the times stamped on them (oldest first), and the surface
// lent to the host with its last frame. A surface is in exactly one of the three places
// or with a caller that took it.
//
// Threading: no lock of its own. Every method but ReleaseAll requires the critical
// section given to the constructor held by the calling thread (the decoder's
// m_csOutput, which guards more than this queue); debug builds assert it. Callers
// release surfaces they took away from the pool (TakeFittingDestination's unfit ones)
// after leaving the section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

#include "platform/amf/interfaces.h"
#include "qdx/ref_ptr.h"
#include "threading/tracked_critical_section.h"

class OutputQueue {
 public:
  using Surface = qdx::AMFPtr<amf::AMFSurface>;

  explicit OutputQueue(const TrackedCriticalSection& guard) : m_guard(guard) {}
  OutputQueue(const OutputQueue&) = delete;
  OutputQueue& operator=(const OutputQueue&) = delete;

  // The first pooled destination of this format and size, taken out of the pool; empty
  // when the pool has none. Destinations of another size or format looked at before it
  // (the stream changed) would crop the picture or keep stale pixels around it: they
  // leave the pool, appended to `unfit`.
  Surface TakeFittingDestination(amf::AMF_SURFACE_FORMAT format, amf::amf_int32 width, amf::amf_int32 height,
                                 std::list<Surface>& unfit);
  // Appends a filled copy with the time for its frame, behind every ready copy.
  void Queue(Surface copy, int64_t pts);
  // Puts a surface the caller took (a destination, a copy or the oldest) at the back of
  // the pool.
  void GiveBack(Surface surface);
  // Takes the oldest ready copy and its time, and gives the lent surface back to the
  // pool: the host is done with its last frame once it asks for the next. False, and
  // nothing changed, when no copy is ready.
  bool TakeOldest(Surface& surface, int64_t& pts);
  // Keeps the surface of the frame the host now holds, until the next TakeOldest or
  // ReturnAllToPool.
  void Lend(Surface surface);
  // Moves the ready copies, then the lent surface, to the back of the pool; their
  // times are forgotten.
  void ReturnAllToPool();
  // Releases the lent surface without pooling it.
  void DropLent();
  // Releases every surface. For the owner's teardown, when no other thread can reach
  // the queue: the section need not be held.
  void ReleaseAll();

  std::size_t PooledCount() const;
  std::size_t ReadyCount() const;
  const Surface& Lent() const;

 private:
  // Ready copies and their times are one list each, of one length, appended and taken
  // together.
  void AssertConsistent() const;

  const TrackedCriticalSection& m_guard;
  std::list<Surface> m_freeSurfaces;
  std::list<Surface> m_readySurfaces;
  std::list<int64_t> m_readyPts;
  Surface m_pLentSurface;
  // List nodes that surfaces and times left, each holding nothing, for the next to come.
  std::list<Surface> m_spareNodes;
  std::list<int64_t> m_spareTimes;
};
