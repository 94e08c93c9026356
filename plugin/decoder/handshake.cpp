// The handshake between PutData and the worker: two auto-reset events, each with a
// flag under m_stateMutex that keeps a signal given before the other side waited.
#include "decoder/CAMFDecoder.h"

void CAMFDecoder::RaiseSignal(HANDLE event, uint32_t& flag) {
  std::lock_guard<std::mutex> stateLock(m_stateMutex);
  flag = 1;
  SetEvent(event);
}

std::unique_lock<std::mutex> CAMFDecoder::AwaitSignal(HANDLE event, const uint32_t& flag) {
  std::unique_lock<std::mutex> stateLock(m_stateMutex);
  if (!flag) {
    ResetEvent(event);
    stateLock.unlock();
    WaitForSingleObject(event, kHandshakeWaitMs);
    stateLock.lock();
  }
  return stateLock;
}

bool CAMFDecoder::WaitForRoom() {
  std::unique_lock<std::mutex> stateLock = AwaitSignal(m_hOutputEvent, m_bOutputProduced);
  if (m_bClosing) return false;
  m_bOutputProduced = 0;
  return true;
}

void CAMFDecoder::WaitForInput() {
  std::unique_lock<std::mutex> stateLock = AwaitSignal(m_hInputEvent, m_bInputSubmitted);
  m_bInputSubmitted = 0;
}
