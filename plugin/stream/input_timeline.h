// The presentation times and side data of submitted packets, kept for the output
// side: each decoded picture takes the smallest waiting time, and the frame of that
// time receives the side data recorded under it.
//
// Threading: no lock of its own. The decoder holds its m_csOutput around every call,
// from the host's threads (PutData, GetFrame) and from the worker alike; the timeline
// is given that section and debug builds assert that the caller holds it.
#pragma once

#include <cstdint>
#include <list>
#include <map>

#include "records/records.h"
#include "threading/tracked_critical_section.h"

class InputTimeline {
 public:
  using SideDataMap = std::map<int64_t, SideDataList*>;

  explicit InputTimeline(const TrackedCriticalSection& guard) : m_guard(guard) {}
  ~InputTimeline();  // frees every list it still owns; nobody else can call any more
  InputTimeline(const InputTimeline&) = delete;
  InputTimeline& operator=(const InputTimeline&) = delete;

  // Files the time in ascending order (behind equal times). A non-null sideData
  // (count 0 included) replaces the last side data with a copy of it; once there is
  // last side data, a copy of it is filed under the time, unless the time already
  // has an entry, which is kept. When a copy cannot be made, the last side data
  // becomes null, or the time is filed with a null list. sideData stays the caller's.
  void RecordInputPacket(int64_t pts, const SideDataList* sideData);
  // The time for the next picture: the smallest waiting one, taken off the list, or,
  // when none waits, the last one given again (0 before any).
  int64_t TakeOutputPts();
  // The side data for a delivered frame of this time, owned by the caller from now
  // on: the list filed under exactly this time (the entry is erased, and its list may
  // be null), else a copy of the last side data, else null.
  SideDataList* TakeSideDataFor(int64_t pts);

  // What Reset does: forgets the waiting times, keeps the side data.
  void ClearPts();
  // What Close does: frees every filed list and empties the map.
  void FreeSideDataMap();

  const std::list<int64_t>& ptsList() const { return m_ptsList; }
  const SideDataMap& sideDataMap() const { return m_sideDataMap; }
  const SideDataList* lastSideData() const { return m_pLastSideData; }
  int64_t lastPts() const { return m_lastPts; }

 private:
  void AssertGuardHeld() const;
  void FreeFiledLists();
  // Files a copy of the last side data under the time, unless the time has an entry.
  void FileCopyOfLastUnder(int64_t pts);

  const TrackedCriticalSection& m_guard;
  std::list<int64_t> m_ptsList;
  SideDataMap m_sideDataMap;
  SideDataList* m_pLastSideData = nullptr;
  int64_t m_lastPts = 0;
  // The nodes that times and filed entries leave, for the next to come, so that times
  // and entries moving through allocate no node of their own.
  std::list<int64_t> m_spareTimes;
  SideDataMap::node_type m_spareEntry;
};
