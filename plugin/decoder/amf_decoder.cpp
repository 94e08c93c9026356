// Construction, Close and destruction of a decoder instance.
#include "decoder/amf_decoder.h"

#include "platform/host_errors.h"
#include "platform/host_services.h"
#include "records/side_data.h"
#include "runtime_binding/amf_factory.h"
#include "threading/single_lock.h"

CAMFDecoder::CAMFDecoder() {
  m_hOutputEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_hInputEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // A high-resolution timer where the system has one (its waits are not rounded up to the
  // system's tick); else an ordinary one, whose waits are coarser but still bounded.
  m_pollTimer =
      CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  if (!m_pollTimer) m_pollTimer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);

  HostLog(W("CAMFDecoder::Init g_AMFFactory.Init"));
  const amf::AMF_RESULT res = g_AMFFactory.Init();
  m_bFactoryReady = res == amf::AMF_OK ? 1 : 0;
  if (res != amf::AMF_OK) {
    m_lastError = HostError::kDecoderInitFailed;
    HostLog(W("CAMFDecoder::Init g_AMFFactory.Init err:0x%08x"), res);
  }
}

void CAMFDecoder::TerminateComponent(const WCHAR* flushFailedFormat, const WCHAR* terminateFailedFormat) {
  amf::AMF_RESULT res = m_pDecoder->Flush();
  if (res != amf::AMF_OK) HostLog(flushFailedFormat, res);
  m_unansweredInputs = 0;
  res = m_pDecoder->Terminate();
  if (res != amf::AMF_OK) HostLog(terminateFailedFormat, res);
  m_pDecoder.Reset();
}

void CAMFDecoder::Close() {
  HostLog(W("CAMFDecoder::Close Entered"));
  m_bClosing = true;
  m_bReady = 0;
  StopWorker();
  HostLog(W("CAMFDecoder::Close Preparing to destroy Decoder"));

  {
    std::unique_lock<std::recursive_mutex> decoderLock(m_decoderMutex);
    if (m_pDecoder) {
      amf::AMF_RESULT res = m_pDecoder->Drain();
      if (res != amf::AMF_OK) HostLog(W("CAMFDecoder::Close m_pDecoder->Drain failed err:0x%08x."), res);
      decoderLock.unlock();
      {
        CSingleLock outputLock(&m_csOutput);
        m_outputQueue.ReturnAllToPool();
      }
      decoderLock.lock();
      TerminateComponent(W("CAMFDecoder::Close m_pDecoder->Flush failed err:0x%08x."),
                         W("CAMFDecoder::Close m_pDecoder->Terminate failed err:0x%08x."));
    }
    m_datastream.Reset();
    m_pParser.reset();
  }

  HostLog(W("CAMFDecoder::Close End destroy Context"));
  HostLog(W("CAMFDecoder::Close Clear Temp"));
  {
    // GetFrame may still be looking up side data on another thread (a Reset that rebuilds).
    CSingleLock outputLock(&m_csOutput);
    m_outputQueue.DropLent();  // only still set when there was no component
    m_timeline.FreeSideDataMap();
    m_bWorkerExited = 0;
  }
  HostLog(W("CAMFDecoder::Close Leaved"));
}

CAMFDecoder::~CAMFDecoder() {
  HostLog(W("CAMFDecoder::Destructor enter."));
  // The worker uses nearly every member: it ends before any of them goes.
  Stop();
  Join();

  if (m_pConfigSet) {
    for (uint8_t* blob : m_pConfigSet->blob) delete[] blob;
    delete m_pConfigSet;
  }
  delete m_pStreamDesc;
  CloseHandle(m_hOutputEvent);
  CloseHandle(m_hInputEvent);
  if (m_pollTimer) CloseHandle(m_pollTimer);
  delete[] m_pExtraData;
  if (m_pFrame) {
    FreeSideDataList(m_pFrame->sideData);
    delete m_pFrame;
  }
  m_outputQueue.ReleaseAll();

  {
    std::lock_guard<std::recursive_mutex> decoderLock(m_decoderMutex);
    if (m_pDecoder) {
      TerminateComponent(W("CAMFDecoder::~CAMFDecoder decoder flush err:0x%08x"),
                         W("CAMFDecoder::~CAMFDecoder decoder terminate err:0x%08x"));
    }
  }
  // The data stream and the parser hold buffers of the context: they go before it.
  m_pParser.reset();
  m_datastream.Reset();
  if (m_pContext) {
    const amf::AMF_RESULT res = m_pContext->Terminate();
    if (res != amf::AMF_OK) HostLog(W("CAMFDecoder::~CAMFDecoder context terminate err:0x%08x"), res);
    m_pContext.Reset();
  }
  HostLog(W("CAMFDecoder::Destructor exit."));
}
