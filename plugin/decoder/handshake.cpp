// The handshake between PutData and the worker: two auto-reset events, each with a
// flag under m_stateMutex that keeps a signal given before the other side waited; and
// the short waits of the output side while the component holds work.
#include "decoder/amf_decoder.h"
#include "threading/single_lock.h"

void CAMFDecoder::RaiseSignal(HANDLE event, uint32_t& flag, const bool& awaited) {
  bool waiting;
  {
    std::lock_guard<std::mutex> stateLock(m_stateMutex);
    flag = 1;
    // A side that is not waiting looks at the flag before it waits: the event, a system call
    // each time, is needed only by a side that waits already.
    waiting = awaited;
  }
  // Set once the mutex is left: the side it wakes takes the mutex first thing, and would
  // otherwise find it still held and sleep again. A wait that ran out meanwhile may see this
  // event end its next wait early; the flag is the signal, so that costs one early look.
  if (waiting) SetEvent(event);
}

std::unique_lock<std::mutex> CAMFDecoder::AwaitSignal(HANDLE event, const uint32_t& flag, bool& awaited,
                                                      DWORD milliseconds) {
  std::unique_lock<std::mutex> stateLock(m_stateMutex);
  if (!flag) {
    ResetEvent(event);
    awaited = true;
    stateLock.unlock();
    WaitForSingleObject(event, milliseconds);
    stateLock.lock();
    awaited = false;
  }
  return stateLock;
}

bool CAMFDecoder::WaitForRoom(DWORD milliseconds) {
  std::unique_lock<std::mutex> stateLock =
      AwaitSignal(m_hOutputEvent, m_bOutputProduced, m_bOutputAwaited, milliseconds);
  if (m_bClosing) return false;
  m_bOutputProduced = 0;
  return true;
}

bool CAMFDecoder::WorkerRuns() {
  CSingleLock outputLock(&m_csOutput);
  return !m_bWorkerExited;
}

void CAMFDecoder::WaitForInput() {
  std::unique_lock<std::mutex> stateLock =
      AwaitSignal(m_hInputEvent, m_bInputSubmitted, m_bInputAwaited, kHandshakeWaitMs);
  m_bInputSubmitted = 0;
}

void CAMFDecoder::WaitForPicture() {
  const uint32_t microseconds = m_pollPacing.NextWaitUs(PollPacing::Clock::now());
  LARGE_INTEGER due;
  due.QuadPart = -LONGLONG(microseconds) * 10;  // relative, in units of 100 ns
  if (m_pollTimer && SetWaitableTimer(m_pollTimer, &due, 0, nullptr, nullptr, FALSE)) {
    WaitForSingleObject(m_pollTimer, kHandshakeWaitMs);
  } else {
    Sleep((microseconds + 999) / 1000);
  }
}

void CAMFDecoder::WaitForWork() {
  if (m_unansweredInputs.load() > 0) {
    WaitForPicture();
    return;
  }
  m_pollPacing.Forget();
  WaitForInput();
}

void CAMFDecoder::NoteSubmission(amf::AMF_RESULT result) {
  if (result == amf::AMF_OK || result == amf::AMF_NEED_MORE_INPUT) ++m_unansweredInputs;
}

void CAMFDecoder::StopWorker() {
  Stop();
  // A worker waiting for input would see the stop only when its wait ends.
  RaiseSignal(m_hInputEvent, m_bInputSubmitted, m_bInputAwaited);
  Join();
}
