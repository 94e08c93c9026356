// A kernel object that a wait can block on: the state behind event and thread handles.
// Thread-safe: any thread may signal, reset or wait on it at any time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "winapi/types.h"

namespace winapi_sync {

class Waitable {
 public:
  // A manual-reset object stays signalled until reset; an auto-reset one is taken back
  // by the one wait that it releases.
  Waitable(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}

  void Signal();
  void Reset();
  // A timer's arming: not signalled until `due`, signalled from then on (until a wait of an
  // auto-reset object takes the signal back). Disarm leaves it unsignalled.
  void SignalAt(std::chrono::steady_clock::time_point due);
  void Disarm();
  // WAIT_OBJECT_0 when signalled within `milliseconds` (INFINITE: no limit), else WAIT_TIMEOUT.
  DWORD Wait(DWORD milliseconds);

 private:
  // Under mutex_: turns a due arming into the signal.
  bool SignalledNow();

  const bool manualReset_;
  std::mutex mutex_;
  std::condition_variable signalledChanged_;
  bool signalled_;
  bool armed_ = false;
  std::chrono::steady_clock::time_point due_;
};

}  // namespace winapi_sync
