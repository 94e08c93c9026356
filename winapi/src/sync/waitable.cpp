#include "waitable.h"

#include <chrono>

#include "timed_waits.h"
#include "winapi/sync.h"

namespace winapi_sync {

void Waitable::Signal() {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = true;
  // An auto-reset object releases one waiter, which takes the signal back; a manual-reset
  // object releases them all.
  if (manualReset_)
    signalledChanged_.notify_all();
  else
    signalledChanged_.notify_one();
}

void Waitable::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = false;
}

DWORD Waitable::Wait(DWORD milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto isSignalled = [this] { return signalled_; };
  if (milliseconds == INFINITE) {
    signalledChanged_.wait(lock, isSignalled);
  } else {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    const bool signalled = signalledChanged_.wait_until(lock, deadline, isSignalled);
    // A time-out of 0 only looks at the state: it is no wait.
    if (milliseconds != 0) CountTimedWait(!signalled);
    if (!signalled) return WAIT_TIMEOUT;
  }
  if (!manualReset_) signalled_ = false;
  return WAIT_OBJECT_0;
}

}  // namespace winapi_sync
