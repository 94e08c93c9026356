// Scoped hold of a Win32 critical section: entered on construction, left on
// destruction (also during exception unwinding), exactly once.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "threading/tracked_critical_section.h"

class CSingleLock {
 public:
  explicit CSingleLock(CRITICAL_SECTION* section);
  explicit CSingleLock(TrackedCriticalSection* section);
  virtual ~CSingleLock();
  CSingleLock(const CSingleLock&) = delete;
  CSingleLock& operator=(const CSingleLock&) = delete;

 private:
  CRITICAL_SECTION* m_pCS = nullptr;
  TrackedCriticalSection* m_tracked = nullptr;  // held instead of m_pCS when set
  uint32_t m_bLocked;
};
