#include "timed_waits.h"

#include <atomic>

#include "winapi_control.h"

namespace {

// Relaxed: each count is read on its own, and a wait pays one atomic increment or two.
std::atomic<unsigned long long> timedWaits{0};
std::atomic<unsigned long long> waitsRunOut{0};

}  // namespace

namespace winapi_sync {

void CountTimedWait(bool ranOut) {
  timedWaits.fetch_add(1, std::memory_order_relaxed);
  if (ranOut) waitsRunOut.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace winapi_sync

extern "C" {

WINAPI_EXPORT unsigned long long winapi_timed_wait_count(void) {
  return timedWaits.load(std::memory_order_relaxed);
}

WINAPI_EXPORT unsigned long long winapi_timed_waits_run_out(void) {
  return waitsRunOut.load(std::memory_order_relaxed);
}

}  // extern "C"
