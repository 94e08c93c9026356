#include "stream/CInputTimeline.h"

#include <algorithm>

#include "boundary/side_data.h"

CInputTimeline::~CInputTimeline() {
  FreeSideDataMap();
  FreeSideDataList(m_pLastSideData);
}

void CInputTimeline::RecordInputPacket(int64_t pts, const SideDataList* sideData) {
  // Behind every equal time, so that equal times keep their order of arrival.
  const auto later = std::find_if(m_ptsList.begin(), m_ptsList.end(), [pts](int64_t t) { return t > pts; });
  m_ptsList.insert(later, pts);

  if (sideData) {
    FreeSideDataList(m_pLastSideData);
    m_pLastSideData = CloneSideDataList(sideData);
  }
  if (m_pLastSideData) {
    // The first list filed under a time stays; a failed copy files the time with
    // no list.
    const auto [entry, inserted] = m_sideDataMap.try_emplace(pts, nullptr);
    if (inserted) entry->second = CloneSideDataList(m_pLastSideData);
  }
}

int64_t CInputTimeline::TakeOutputPts() {
  if (!m_ptsList.empty()) {
    m_lastPts = m_ptsList.front();
    m_ptsList.pop_front();
  }
  return m_lastPts;
}

SideDataList* CInputTimeline::TakeSideDataFor(int64_t pts) {
  const auto entry = m_sideDataMap.find(pts);
  if (entry != m_sideDataMap.end()) {
    SideDataList* list = entry->second;
    m_sideDataMap.erase(entry);
    return list;
  }
  return m_pLastSideData ? CloneSideDataList(m_pLastSideData) : nullptr;
}

void CInputTimeline::FreeSideDataMap() {
  for (auto& [pts, list] : m_sideDataMap) FreeSideDataList(list);
  m_sideDataMap.clear();
}
