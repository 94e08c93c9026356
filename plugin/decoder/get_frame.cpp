// Frame delivery: the oldest queued copy, lent to the host as its native surface,
// with the time queued beside it and the side data recorded under that time.
#include "decoder/amf_decoder.h"
#include "records/side_data.h"
#include "threading/single_lock.h"

namespace {

DecodedFrame* NewFrameRecord(uint32_t kind) {
  auto* frame = new DecodedFrame{};
  frame->version = kDecodedFrameVersion;
  frame->kind = kind;
  frame->field16 = 4;
  return frame;
}

}  // namespace

DecodedFrame* CAMFDecoder::GetFrame() {
  if (!m_bReady) return nullptr;

  qdx::AMFPtr<amf::AMFSurface> surface;
  int64_t pts = 0;
  {
    // The queue is looked at under the lock only: the worker appends to it meanwhile.
    // An empty queue leaves the lent surface, and so the host's last frame, alone.
    CSingleLock outputLock(&m_csOutput);
    if (!m_outputQueue.TakeOldest(surface, pts)) return nullptr;
  }

  amf::AMFPlane* native = surface->GetPlaneAt(0);
  amf::AMFPlane* luma = surface->GetPlane(amf::AMF_PLANE_Y);
  void* nativeSurface = native ? native->GetNative() : nullptr;
  if (!nativeSurface || !luma) {
    // A surface without planes, or without the native surface that the host would be lent,
    // has nothing to show; it goes back to the pool.
    CSingleLock outputLock(&m_csOutput);
    m_outputQueue.GiveBack(std::move(surface));
    return nullptr;
  }
  if (!m_pFrame) m_pFrame = NewFrameRecord(m_frameKind);
  m_pFrame->surface = nativeSurface;
  m_pFrame->pitch = luma->GetHPitch();
  m_pFrame->width = luma->GetWidth();
  m_pFrame->height = luma->GetHeight();

  SideDataList* sideData;
  {
    CSingleLock outputLock(&m_csOutput);
    m_outputQueue.Lend(surface);
    sideData = m_timeline.TakeSideDataFor(pts);
  }
  if (sideData) {
    FreeSideDataList(m_pFrame->sideData);
    m_pFrame->sideData = sideData;
  }
  m_pFrame->pts = pts;
  m_pFrame->pts2 = pts;
  m_pFrame->field80 = 1;
  return m_pFrame;
}
