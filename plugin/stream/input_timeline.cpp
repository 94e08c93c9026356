#include "stream/input_timeline.h"

#include <algorithm>
#include <cassert>

#include "qdx/spare_nodes.h"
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
  qdx::InsertThrough(m_spareTimes, m_ptsList, notLater.base(), pts);

  // The last side data is ours alone, so a new one of the same shape is copied over it.
  if (sideData) m_pLastSideData = RefillSideDataList(m_pLastSideData, sideData);
  if (m_pLastSideData) FileCopyOfLastUnder(pts);
}

void InputTimeline::FileCopyOfLastUnder(int64_t pts) {
  // The first list filed under a time stays; a failed copy files the time with no list.
  const auto later = m_sideDataMap.lower_bound(pts);
  if (later != m_sideDataMap.end() && later->first == pts) return;
  SideDataList* copy = CloneSideDataList(m_pLastSideData);
  if (m_spareEntry) {
    m_spareEntry.key() = pts;
    m_spareEntry.mapped() = copy;
    m_sideDataMap.insert(later, std::move(m_spareEntry));
  } else {
    m_sideDataMap.emplace_hint(later, pts, copy);
  }
}

int64_t InputTimeline::TakeOutputPts() {
  AssertGuardHeld();
  if (!m_ptsList.empty()) m_lastPts = qdx::TakeFrontThrough(m_spareTimes, m_ptsList);
  return m_lastPts;
}

SideDataList* InputTimeline::TakeSideDataFor(int64_t pts) {
  AssertGuardHeld();
  const auto entry = m_sideDataMap.find(pts);
  if (entry != m_sideDataMap.end()) {
    SideDataList* list = entry->second;
    // The map's node is kept for the next time filed.
    m_spareEntry = m_sideDataMap.extract(entry);
    return list;
  }
  return m_pLastSideData ? CloneSideDataList(m_pLastSideData) : nullptr;
}

void InputTimeline::ClearPts() {
  AssertGuardHeld();
  m_spareTimes.splice(m_spareTimes.end(), m_ptsList);
}

void InputTimeline::FreeSideDataMap() {
  AssertGuardHeld();
  FreeFiledLists();
}

void InputTimeline::FreeFiledLists() {
  for (auto& [pts, list] : m_sideDataMap) FreeSideDataList(list);
  m_sideDataMap.clear();
}
