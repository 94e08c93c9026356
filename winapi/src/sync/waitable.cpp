#include "waitable.h"

#include <algorithm>

#include "timed_waits.h"
#include "winapi/sync.h"

namespace winapi_sync {

using Clock = std::chrono::steady_clock;

void Waitable::Signal() {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = true;
  armed_ = false;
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

void Waitable::SignalAt(Clock::time_point due) {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = false;
  armed_ = true;
  due_ = due;
  // Waiters recompute when to look again.
  signalledChanged_.notify_all();
}

void Waitable::Disarm() {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = false;
  armed_ = false;
}

bool Waitable::SignalledNow() {
  if (armed_ && Clock::now() >= due_) {
    armed_ = false;
    signalled_ = true;
  }
  return signalled_;
}

DWORD Waitable::Wait(DWORD milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  const bool finite = milliseconds != INFINITE;
  const Clock::time_point deadline =
      finite ? Clock::now() + std::chrono::milliseconds(milliseconds) : Clock::time_point::max();
  bool signalled = SignalledNow();
  while (!signalled) {
    const Clock::time_point wake = armed_ ? std::min(deadline, due_) : deadline;
    if (wake == Clock::time_point::max()) {
      signalledChanged_.wait(lock);
    } else {
      if (Clock::now() >= deadline) break;
      signalledChanged_.wait_until(lock, wake);
    }
    signalled = SignalledNow();
  }
  // A time-out of 0 only looks at the state: it is no wait.
  if (finite && milliseconds != 0) CountTimedWait(!signalled);
  if (!signalled) return WAIT_TIMEOUT;
  if (!manualReset_) signalled_ = false;
  return WAIT_OBJECT_0;
}

}  // namespace winapi_sync
