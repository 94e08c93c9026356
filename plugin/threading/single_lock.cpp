#include "threading/single_lock.h"

CSingleLock::CSingleLock(CRITICAL_SECTION* section) : m_pCS(section), m_bLocked(1) {
  EnterCriticalSection(m_pCS);
}

CSingleLock::CSingleLock(TrackedCriticalSection* section) : m_pTracked(section), m_bLocked(1) {
  m_pTracked->Enter();
}

CSingleLock::~CSingleLock() {
  if (m_bLocked) {
    if (m_pTracked)
      m_pTracked->Leave();
    else
      LeaveCriticalSection(m_pCS);
  }
  m_bLocked = 0;
}
