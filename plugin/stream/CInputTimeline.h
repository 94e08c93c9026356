// The presentation times and side data of submitted packets, kept for the output
// side: each decoded picture takes the smallest waiting time, and the frame of that
// time receives the side data recorded under it.
//
// Threading: no lock of its own; the decoder holds m_csOutput around every call.
#pragma once

#include <cstdint>
#include <list>
#include <map>

#include "boundary/records.h"

class CInputTimeline {
 public:
  CInputTimeline() = default;
  ~CInputTimeline();  // frees every list it still owns
  CInputTimeline(const CInputTimeline&) = delete;
  CInputTimeline& operator=(const CInputTimeline&) = delete;

  // Files the time in ascending order (behind equal times) and a copy of the side
  // data under it; a packet without side data carries the last side data forward.
  void RecordInputPacket(int64_t pts, const SideDataList* sideData);
  // The time for the next picture: the smallest waiting one, or the last one again.
  int64_t TakeOutputPts();
  // The side data for a delivered frame of this time (owned by the caller), or null.
  SideDataList* TakeSideDataFor(int64_t pts);

  void ClearPts() { m_ptsList.clear(); }
  void FreeSideDataMap();

  const std::list<int64_t>& ptsList() const { return m_ptsList; }
  const std::map<int64_t, SideDataList*>& sideDataMap() const { return m_sideDataMap; }
  const SideDataList* lastSideData() const { return m_pLastSideData; }
  int64_t lastPts() const { return m_lastPts; }

 private:
  std::list<int64_t> m_ptsList;
  std::map<int64_t, SideDataList*> m_sideDataMap;
  SideDataList* m_pLastSideData = nullptr;
  int64_t m_lastPts = 0;
};
