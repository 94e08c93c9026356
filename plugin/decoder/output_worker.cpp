// The output worker: pulls decoded surfaces out of the component, copies each into a
// destination surface of the instance's pool, stamps the copy with the smallest
// waiting input time and queues it for GetFrame.
#include "decoder/amf_decoder.h"
#include "decoder/d3d_copy.h"
#include "platform/host_services.h"
#include "threading/single_lock.h"

void CAMFDecoder::svc() {
  while (!StopRequested()) {
    if (!FetchOutput()) break;
  }
  {
    CSingleLock outputLock(&m_csOutput);
    m_bWorkerExited = 1;
  }
  HostLog(W("CAMFDecoder: exit svc."));
}

int CAMFDecoder::FetchOutput() {
  const FetchStep step = FetchOneOutput();
  if (step == FetchStep::kNothing) WaitForWork();
  return step != FetchStep::kStop;
}

CAMFDecoder::FetchStep CAMFDecoder::FetchOneOutput() {
  if (!m_bReady) return FetchStep::kStop;

  qdx::AMFPtr<amf::AMFData> output;
  amf::AMF_RESULT res;
  uint64_t generation;
  {
    std::lock_guard<std::recursive_mutex> decoderLock(m_decoderMutex);
    if (!m_pDecoder) {
      HostLog(W("GetFrame error: m_pDecoder is nullptr"));
      return FetchStep::kStop;
    }
    res = m_pDecoder->QueryOutput(output.ReleaseAndGetAddressOf());
    // Read with the component's lock held: a Reset flushes and moves the generation on
    // under the same lock, so this output belongs to the generation read here.
    generation = m_resetGeneration.load();
  }
  if (res == amf::AMF_EOF) {
    HostLog(W("GetFrame eof."));
    return FetchStep::kStop;
  }
  if (!output) return FetchStep::kNothing;

  m_pollPacing.OutputTaken(PollPacing::Clock::now());
  int64_t unanswered = m_unansweredInputs.load();
  while (unanswered > 0 && !m_unansweredInputs.compare_exchange_weak(unanswered, unanswered - 1)) {
  }
  const FetchStep step = CopyAndQueue(output.Get(), generation);
  // The component has its surface back only now: PutData, refused for want of surfaces,
  // may find room from here on.
  output.Reset();
  RaiseSignal(m_hOutputEvent, m_bOutputProduced, m_bOutputAwaited);
  return step;
}

CAMFDecoder::FetchStep CAMFDecoder::CopyAndQueue(amf::AMFData* output, uint64_t generation) {
  // The surface is used under the reference that the output object holds.
  auto decoded = qdx::QueryAmfInterface<amf::AMFSurface>(output);
  amf::AMFPlane* luma = decoded ? decoded->GetPlane(amf::AMF_PLANE_Y) : nullptr;
  if (!luma) {
    HostLog(W("GetFrame error: output is not a picture, dropped."));
    return FetchStep::kOutput;
  }
  qdx::AMFPtr<amf::AMFSurface> destination =
      AcquireDestination(decoded->GetFormat(), luma->GetWidth(), luma->GetHeight());
  if (!destination) {
    HostLog(W("GetFrame: error because of acquiring free dst surface."));
    return FetchStep::kStop;
  }
  CopyDecodedSurface(m_pContext.Get(), amf::AMF_MEMORY_TYPE(m_memoryType), decoded.Get(), destination.Get());
  QueueCopy(std::move(destination), generation);
  return FetchStep::kOutput;
}

qdx::AMFPtr<amf::AMFSurface> CAMFDecoder::AcquireDestination(amf::AMF_SURFACE_FORMAT format,
                                                             amf::amf_int32 width, amf::amf_int32 height) {
  // Pooled destinations that do not fit are released here, outside the lock.
  std::list<qdx::AMFPtr<amf::AMFSurface>> unfit;
  {
    CSingleLock outputLock(&m_csOutput);
    qdx::AMFPtr<amf::AMFSurface> pooled = m_outputQueue.TakeFittingDestination(format, width, height, unfit);
    if (pooled) return pooled;
  }
  qdx::AMFPtr<amf::AMFSurface> fresh;
  m_pContext->AllocSurface(amf::AMF_MEMORY_TYPE(m_memoryType), format, width, height,
                           fresh.ReleaseAndGetAddressOf());
  return fresh;
}

void CAMFDecoder::QueueCopy(qdx::AMFPtr<amf::AMFSurface> copy, uint64_t generation) {
  CSingleLock outputLock(&m_csOutput);
  if (generation != m_resetGeneration.load()) {
    // Taken from the component before a Reset: the host sought away from it.
    m_outputQueue.GiveBack(std::move(copy));
    return;
  }
  m_outputQueue.Queue(std::move(copy), m_timeline.TakeOutputPts());
}
