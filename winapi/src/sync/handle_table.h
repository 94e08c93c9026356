// The process's table of kernel handles. A handle value is never reused, so a stale or
// made-up handle is refused instead of reaching another object. An object lives as long
// as its handle is open or someone still uses it (a wait in progress, a running thread).
#pragma once

#include <memory>

#include "waitable.h"
#include "winapi/types.h"

namespace winapi_sync {

HANDLE OpenHandle(std::shared_ptr<Waitable> object);
// Null for a handle that is not open.
std::shared_ptr<Waitable> FindHandle(HANDLE handle);
// False for a handle that is not open.
bool CloseOpenHandle(HANDLE handle);
unsigned OpenHandleCount();

}  // namespace winapi_sync
