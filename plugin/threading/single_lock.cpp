/*
 * The destructor picks the way out by m_tracked, so a tracked section's depth and holder are
 * updated by its own Leave.
 */
#include "threading/single_lock.h"

CSingleLock::CSingleLock(CRITICAL_SECTION* section) : m_pCS(section), m_bLocked(1) {
  EnterCriticalSection(m_pCS);
}

CSingleLock::CSingleLock(TrackedCriticalSection* section) : m_tracked(section), m_bLocked(1) {
  m_tracked->Enter();
}

CSingleLock::~CSingleLock() {
  if (m_bLocked) {
    if (m_tracked)
      m_tracked->Leave();
    else
      LeaveCriticalSection(m_pCS);
  }
  m_bLocked = 0;
}
