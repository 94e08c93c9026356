// _beginthreadex: a thread whose handle can be waited for (signalled once the thread has
// ended) and closed at any time, also while the thread runs.
#pragma once

#include "winapi/export.h"
#include "winapi/types.h"

typedef unsigned(__stdcall* _beginthreadex_proc_type)(void*);

// Threads here always start running: a start flag of CREATE_SUSPENDED is refused (EINVAL).
#define CREATE_SUSPENDED 0x00000004u

// Returns the thread's handle, or 0 with errno set. `threadId` (may be null) receives the
// identifier that GetCurrentThreadId reports on the new thread.
extern "C" WINAPI_EXPORT uintptr_t _beginthreadex(void* security, unsigned stackSize,
                                                  _beginthreadex_proc_type startAddress, void* argList,
                                                  unsigned initFlag, unsigned* threadId);
