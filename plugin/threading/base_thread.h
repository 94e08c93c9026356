// One worker thread with the two manual-reset events that start and end it.
// The derived class supplies the thread body, svc().
//
// Threading contract: Start, Stop, Join and the destructor run on the owner's
// threads, never two of them at once: an owner that calls them from several threads
// serialises them, or a Join could wait for a thread that a concurrent Start made in
// place of the one it was joining. svc runs on the worker. The worker polls
// StopRequested() (or waits on m_hStopEvent, which Stop sets with it); m_hExitedEvent and
// the thread handle tell the owner that it ended.
// m_nState is written by Start (Running, before the thread exists, so a worker that ends
// at once is never reported as running afterwards) and by the worker (Finished, its last
// touch of the object); GetState may be read from any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/platform.h"

class BaseThread {
 public:
  enum State : uint32_t { Idle = 0, Running = 1, Finished = 3 };

  BaseThread();
  virtual ~BaseThread();
  BaseThread(const BaseThread&) = delete;
  BaseThread& operator=(const BaseThread&) = delete;

  // 1 when a new thread was started; 0 while one runs or when creation failed.
  int Start();
  // Asks a running thread to stop; does not wait. 1 when a running thread was signalled.
  int Stop();
  // Waits for a running thread to end; 0 on success or when none was running.
  DWORD Join();

  State GetState() const { return m_nState.load(); }

 protected:
  // Whether Stop has asked the running thread to end: what a body that loops tests at each
  // step, a load where looking at m_hStopEvent would be a system call.
  bool StopRequested() const { return m_stopRequested.load(); }

  // The thread body. The base version returns as soon as the stop event is set.
  virtual void svc();

  HANDLE m_hThread = nullptr;
  uint32_t m_bJoined = 1;
  HANDLE m_hStopEvent = nullptr;
  HANDLE m_hExitedEvent = nullptr;
  std::atomic<State> m_nState{Idle};

 private:
  std::atomic<bool> m_stopRequested{true};  // set with m_hStopEvent, cleared with it

  static unsigned __stdcall ThreadProc(void* param);
};
