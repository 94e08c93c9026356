/*
 * A scope guard that holds a critical section for its lifetime.
 */
#include "threading/CSingleLock.h"

CSingleLock::CSingleLock(CRITICAL_SECTION* section) : m_pCS(section), m_bLocked(1) {
  EnterCriticalSection(m_pCS);
}

CSingleLock::~CSingleLock() {
  if (m_bLocked) LeaveCriticalSection(m_pCS);
  m_bLocked = 0;
}
