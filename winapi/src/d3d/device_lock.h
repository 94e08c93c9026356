// The lock under which a software device and everything it owns do their work.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace winapi_d3d {

// Recursive, like the critical section of a Direct3D device. Unlike a std::recursive_mutex,
// an unlock on a thread that does not hold the lock is ignored: ID3D10Multithread::Leave
// without Enter is a caller's mistake that must not corrupt the lock. Usable with
// std::lock_guard.
class DeviceLock {
 public:
  void lock();
  void unlock();

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::thread::id owner_;
  unsigned depth_ = 0;
};

}  // namespace winapi_d3d
