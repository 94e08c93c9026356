// A Win32 critical section that knows which thread holds it, so that code which must
// run with it held can assert so in debug builds (HeldByCurrentThread).
//
// Threading: Enter and Leave as for any critical section (the holder may enter again).
// HeldByCurrentThread may be asked on any thread: the holder's identity is an atomic,
// written only by the holder, so a thread that does not hold the section reads some
// other thread's identity or none, never its own.
#pragma once

#include <atomic>

#include "platform/platform.h"

class TrackedCriticalSection {
 public:
  TrackedCriticalSection() { InitializeCriticalSection(&m_section); }
  ~TrackedCriticalSection() { DeleteCriticalSection(&m_section); }
  TrackedCriticalSection(const TrackedCriticalSection&) = delete;
  TrackedCriticalSection& operator=(const TrackedCriticalSection&) = delete;

  void Enter() {
    EnterCriticalSection(&m_section);
    if (m_depth++ == 0) m_holder.store(GetCurrentThreadId(), std::memory_order_relaxed);
  }
  void Leave() {
    if (--m_depth == 0) m_holder.store(kNoThread, std::memory_order_relaxed);
    LeaveCriticalSection(&m_section);
  }
  bool HeldByCurrentThread() const {
    return m_holder.load(std::memory_order_relaxed) == GetCurrentThreadId();
  }

 private:
  // Windows gives no thread the identifier 0.
  static constexpr DWORD kNoThread = 0;

  CRITICAL_SECTION m_section;
  std::atomic<DWORD> m_holder{kNoThread};
  unsigned m_depth = 0;  // entries of the holder; touched by the holder only
};
