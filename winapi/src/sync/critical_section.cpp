// Critical sections: recursive locks, as on Windows, kept inside the caller's structure.
#include <mutex>
#include <new>

#include "winapi/sync.h"

namespace {

// The mutex is built inside the caller's bytes, so a platform where it does not fit must fail to
// compile.
static_assert(sizeof(std::recursive_mutex) <= sizeof(CRITICAL_SECTION), "CRITICAL_SECTION holds the lock");
static_assert(alignof(std::recursive_mutex) <= alignof(CRITICAL_SECTION), "CRITICAL_SECTION aligns the lock");

std::recursive_mutex& LockOf(LPCRITICAL_SECTION section) {
  // Valid only between InitializeCriticalSection and DeleteCriticalSection, while a mutex lives in
  // these bytes.
  return *std::launder(reinterpret_cast<std::recursive_mutex*>(section->opaque));
}

}  // namespace

extern "C" {

WINAPI_EXPORT void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  new (section->opaque) std::recursive_mutex();
}

// Ends the mutex but leaves the caller's storage alone; no thread may still hold it.
WINAPI_EXPORT void DeleteCriticalSection(LPCRITICAL_SECTION section) { LockOf(section).~recursive_mutex(); }

WINAPI_EXPORT void EnterCriticalSection(LPCRITICAL_SECTION section) { LockOf(section).lock(); }

// Only the owning thread may call this, once for each enter.
WINAPI_EXPORT void LeaveCriticalSection(LPCRITICAL_SECTION section) { LockOf(section).unlock(); }

}  // extern "C"
