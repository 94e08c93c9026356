// Waitable timers: a Waitable that its arming signals at the due time.
#include <chrono>
#include <memory>

#include "handle_table.h"
#include "winapi/errors.h"
#include "winapi/sync.h"

using winapi_sync::Waitable;

extern "C" {

WINAPI_EXPORT HANDLE CreateWaitableTimerExW(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name, DWORD flags,
                                            DWORD desiredAccess) {
  const DWORD known = CREATE_WAITABLE_TIMER_MANUAL_RESET | CREATE_WAITABLE_TIMER_HIGH_RESOLUTION;
  if (flags & ~known) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Handles here carry every right; one asked for with fewer would allow calls that
  // Windows denies it.
  if (name || desiredAccess != TIMER_ALL_ACCESS) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  const bool manualReset = (flags & CREATE_WAITABLE_TIMER_MANUAL_RESET) != 0;
  return winapi_sync::OpenHandle(std::make_shared<Waitable>(manualReset, false));
}

WINAPI_EXPORT BOOL SetWaitableTimer(HANDLE timer, const LARGE_INTEGER* dueTime, LONG period,
                                    PTIMERAPCROUTINE completionRoutine, LPVOID routineArgument, BOOL resume) {
  std::shared_ptr<Waitable> object = winapi_sync::FindHandle(timer);
  if (!object || !dueTime) {
    SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (dueTime->QuadPart > 0 || period != 0 || completionRoutine) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  const auto relative = std::chrono::nanoseconds(-dueTime->QuadPart * 100);
  object->SignalAt(std::chrono::steady_clock::now() + relative);
  // There is no sleeping machine to wake. Windows answers a resume request that the
  // system cannot honour the same way: the timer is set, the last error says so.
  if (resume) SetLastError(ERROR_NOT_SUPPORTED);
  return TRUE;
}

WINAPI_EXPORT BOOL CancelWaitableTimer(HANDLE timer) {
  std::shared_ptr<Waitable> object = winapi_sync::FindHandle(timer);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  object->Disarm();
  return TRUE;
}

}  // extern "C"
