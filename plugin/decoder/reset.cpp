// Reset: flush the component and empty the output side, or rebuild the instance from
// its own records when the flush fails.
#include "decoder/amf_decoder.h"
#include "platform/host_errors.h"
#include "platform/host_services.h"
#include "threading/single_lock.h"

void CAMFDecoder::Reset() {
  HostLog(W("CAMFDecoder::Reset Begin"));
  // An end-of-stream drain on another thread stops the worker and collects the last
  // pictures itself; it ends early once it sees the flag, and the worker is started
  // again below only after it has let go.
  m_resetPending = true;
  std::lock_guard<std::mutex> workerControlLock(m_workerControlMutex);
  m_resetPending = false;

  bool flushFailed = false;
  {
    // What the component held, the parser, and the times PutData recorded for them go
    // together, under the lock that PutData records and submits under: a packet that
    // PutData handles meanwhile belongs wholly before or after the reset.
    std::lock_guard<std::recursive_mutex> decoderLock(m_decoderMutex);
    if (m_pDecoder) {
      const amf::AMF_RESULT res = m_pDecoder->Flush();
      if (res != amf::AMF_OK) {
        flushFailed = true;
        m_lastError = HostError::kFlushFailed;
        HostLog(W("amf Reset flush status = %d"), res);
      }
    }
    // Outputs that the worker queried before this point, and blocks that PutData made
    // before it, are from before the reset.
    ++m_resetGeneration;
    m_unansweredInputs = 0;
    m_pParser.reset();  // PutData makes a new parser with the next H.264 packet
    CSingleLock outputLock(&m_csOutput);
    m_timeline.ClearPts();
  }

  if (flushFailed) {
    Close();
    HostLog(W("CAMFDecoder::Reset Init"));
    bool initialised;
    {
      // PutData may run meanwhile: it finds no component until Init has made the new one.
      // What it recorded for the closed component is forgotten with it.
      std::lock_guard<std::recursive_mutex> decoderLock(m_decoderMutex);
      ++m_resetGeneration;
      {
        CSingleLock outputLock(&m_csOutput);
        m_timeline.ClearPts();
      }
      initialised = Init(m_pStreamDesc, m_pConfigSet) != 0;
    }
    if (!initialised) {
      m_lastError = HostError::kDecoderInitFailed;
      HostLog(W("CAMFDecoder::Reset Init failed."));
    }
    HostLog(W("CAMFDecoder::Reset End"));
    return;
  }

  bool restartWorker;
  {
    CSingleLock outputLock(&m_csOutput);
    m_outputQueue.ReturnAllToPool();
    // Read and cleared together, so that a worker ending from now on leaves its mark.
    restartWorker = m_bWorkerExited != 0;
    m_bWorkerExited = 0;
  }
  if (restartWorker) {
    Stop();
    Join();
    if (!Start()) {
      CSingleLock outputLock(&m_csOutput);
      m_bWorkerExited = 1;  // no worker runs: the next Reset tries again
    }
  }
  HostLog(W("CAMFDecoder::Reset Flush End"));
}
