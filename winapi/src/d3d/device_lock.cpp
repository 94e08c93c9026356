/*
 * Builds recursion from an owner and a depth, both guarded by a mutex that is held only briefly.
 */
#include "device_lock.h"

namespace winapi_d3d {

void DeviceLock::lock() {
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock<std::mutex> guard(mutex_);
  if (depth_ > 0 && owner_ == self) {
    ++depth_;
    return;
  }
  // Waiting releases mutex_, without which the owner could not get into unlock.
  released_.wait(guard, [this] { return depth_ == 0; });
  owner_ = self;
  depth_ = 1;
}

void DeviceLock::unlock() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
  if (--depth_ == 0) {
    owner_ = std::thread::id();
    released_.notify_one();
  }
}

}  // namespace winapi_d3d
