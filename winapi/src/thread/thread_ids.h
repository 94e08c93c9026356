// Win32 thread identifiers: small numbers, unique in the process, never 0.
#pragma once

#include "winapi/types.h"

namespace winapi_thread {

DWORD NewThreadId();
// Gives the calling thread the identifier that its creator reported.
void AdoptThreadId(DWORD id);

}  // namespace winapi_thread
