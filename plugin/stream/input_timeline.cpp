#include "stream/input_timeline.h"

#include <algorithm>
#include <cassert>

#include "records/side_data.h"

InputTimeline::~InputTimeline() {
  FreeFiledLists();
  FreeSideDataList(m_pLastSideData);
}

void InputTimeline::AssertGuardHeld() const {
  assert(m_guard.HeldByCurrentThread());
  static_cast<void>(m_guard);  // read by the assertion alone
}

void InputTimeline::RecordInputPacket(int64_t pts, const SideDataList* sideData) {
  AssertGuardHeld();
  // In front of the first later time, behind every equal one, so that equal times keep
  // their order of arrival. The list is sorted, so that place is found from the back:
  // hosts send times mostly ascending, and a host that cuts pictures into many packets
  // queues many times, so a scan from the front would cost more with every packet.
  const auto notLater =
      std::find_if(m_ptsList.rbegin(), m_ptsList.rend(), [pts](int64_t t) { return t <= pts; });
  m_ptsList.insert(notLater.base(), pts);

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

int64_t InputTimeline::TakeOutputPts() {
  AssertGuardHeld();
  if (!m_ptsList.empty()) {
    m_lastPts = m_ptsList.front();
    m_ptsList.pop_front();
  }
  return m_lastPts;
}

SideDataList* InputTimeline::TakeSideDataFor(int64_t pts) {
  AssertGuardHeld();
  const auto entry = m_sideDataMap.find(pts);
  if (entry != m_sideDataMap.end()) {
    SideDataList* list = entry->second;
    m_sideDataMap.erase(entry);
    return list;
  }
  return m_pLastSideData ? CloneSideDataList(m_pLastSideData) : nullptr;
}

void InputTimeline::ClearPts() {
  AssertGuardHeld();
  m_ptsList.clear();
}

void InputTimeline::FreeSideDataMap() {
  AssertGuardHeld();
  FreeFiledLists();
}

void InputTimeline::FreeFiledLists() {
  for (auto& [pts, list] : m_sideDataMap) FreeSideDataList(list);
  m_sideDataMap.clear();
}
