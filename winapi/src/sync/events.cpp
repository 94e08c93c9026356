// Event objects and the generic handle calls (wait, close).
#include <memory>

#include "handle_table.h"
#include "winapi/errors.h"
#include "winapi/sync.h"

using winapi_sync::FindHandle;
using winapi_sync::Waitable;

extern "C" {

// Objects are not shared by name here, so a named event is refused rather than made
// unnamed: a second caller with the same name would silently get an event of its own.
WINAPI_EXPORT HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                                  LPCWSTR name) {
  if (name) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  return winapi_sync::OpenHandle(std::make_shared<Waitable>(manualReset != FALSE, initialState != FALSE));
}

WINAPI_EXPORT BOOL SetEvent(HANDLE event) {
  std::shared_ptr<Waitable> object = FindHandle(event);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  object->Signal();
  return TRUE;
}

WINAPI_EXPORT BOOL ResetEvent(HANDLE event) {
  std::shared_ptr<Waitable> object = FindHandle(event);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  object->Reset();
  return TRUE;
}

WINAPI_EXPORT DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  // The wait keeps the object alive, so a CloseHandle from another thread cannot end it early.
  std::shared_ptr<Waitable> object = FindHandle(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return object->Wait(milliseconds);
}

WINAPI_EXPORT BOOL CloseHandle(HANDLE handle) {
  if (winapi_sync::CloseOpenHandle(handle)) return TRUE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

}  // extern "C"
