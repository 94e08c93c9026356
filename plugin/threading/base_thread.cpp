#include "threading/base_thread.h"

#include <initializer_list>

BaseThread::BaseThread() {
  // Both events start signalled: with no thread, nobody has anything to wait for.
  m_hStopEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  m_hExitedEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
}

BaseThread::~BaseThread() {
  Stop();
  if (m_nState == Running && WaitForSingleObject(m_hExitedEvent, INFINITE) == WAIT_OBJECT_0) {
    WaitForSingleObject(m_hThread, INFINITE);
    m_bJoined = 1;
  }
  // A thread that ended on its own and was never joined is still waited for here.
  if (!m_bJoined) WaitForSingleObject(m_hThread, INFINITE);
  m_nState = Idle;
  for (HANDLE* handle : {&m_hStopEvent, &m_hExitedEvent, &m_hThread}) {
    if (*handle) CloseHandle(*handle);
    *handle = nullptr;
  }
}

int BaseThread::Start() {
  if (m_nState == Running) return 0;
  m_stopRequested = false;
  ResetEvent(m_hStopEvent);
  ResetEvent(m_hExitedEvent);
  if (m_hThread) CloseHandle(m_hThread);
  m_hThread = nullptr;

  // Running is recorded before the thread exists, so that a thread that ends at once
  // cannot have its Finished overwritten by this Start.
  const State previous = m_nState.exchange(Running);
  unsigned threadId = 0;
  m_hThread =
      reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &BaseThread::ThreadProc, this, 0, &threadId));
  if (!m_hThread) {
    m_nState = previous;
    // Nobody may wait for a thread that does not exist.
    m_stopRequested = true;
    SetEvent(m_hStopEvent);
    SetEvent(m_hExitedEvent);
    return 0;
  }
  m_bJoined = 0;
  Sleep(1);  // let the new thread begin
  return 1;
}

int BaseThread::Stop() {
  if (m_nState != Running) return 0;
  m_stopRequested = true;
  SetEvent(m_hStopEvent);
  return 1;
}

DWORD BaseThread::Join() {
  if (m_nState != Running) return 0;
  const DWORD exited = WaitForSingleObject(m_hExitedEvent, INFINITE);
  if (exited != WAIT_OBJECT_0) return exited;
  WaitForSingleObject(m_hThread, INFINITE);
  m_bJoined = 1;
  return 0;
}

void BaseThread::svc() { WaitForSingleObject(m_hStopEvent, INFINITE); }

unsigned __stdcall BaseThread::ThreadProc(void* param) {
  CoInitialize(nullptr);  // the body runs in a single-threaded apartment
  if (auto* self = static_cast<BaseThread*>(param)) {
    self->svc();
    SetEvent(self->m_hExitedEvent);
    // The last touch of the object by this thread: once Finished is seen, the owner may
    // start a new thread or destroy the object.
    self->m_nState = Finished;
  }
  CoUninitialize();
  return 0;
}
