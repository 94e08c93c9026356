// Thread affinity over sched_setaffinity. Only the calling thread can be named, through
// GetCurrentThread's pseudo handle, which is all its callers need.
#include <sched.h>

#include "winapi/errors.h"
#include "winapi/sync.h"

namespace {

// The value that Windows gives the pseudo handle of the current thread.
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(LONG_PTR{-2});
constexpr int kMaskBits = 64;

DWORD_PTR MaskOf(const cpu_set_t& set) {
  DWORD_PTR mask = 0;
  for (int cpu = 0; cpu < kMaskBits; ++cpu)
    if (CPU_ISSET(cpu, &set)) mask |= DWORD_PTR{1} << cpu;
  return mask;
}

}  // namespace

extern "C" WINAPI_EXPORT HANDLE GetCurrentThread(void) { return kCurrentThread; }

extern "C" WINAPI_EXPORT DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) {
  if (thread != kCurrentThread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  cpu_set_t old;
  CPU_ZERO(&old);
  if (sched_getaffinity(0, sizeof old, &old) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  cpu_set_t wanted;
  CPU_ZERO(&wanted);
  for (int cpu = 0; cpu < kMaskBits; ++cpu)
    if (mask & (DWORD_PTR{1} << cpu)) CPU_SET(cpu, &wanted);
  // The kernel refuses a set without a processor that the thread may run on.
  if (mask == 0 || sched_setaffinity(0, sizeof wanted, &wanted) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return MaskOf(old);
}
