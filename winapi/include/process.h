// _beginthreadex: a thread whose handle can be waited for and closed.
#pragma once

#include "winapi/export.h"
#include "winapi/types.h"

typedef unsigned(__stdcall* _beginthreadex_proc_type)(void*);

extern "C" WINAPI_EXPORT uintptr_t _beginthreadex(void* security, unsigned stackSize,
                                                  _beginthreadex_proc_type startAddress, void* argList,
                                                  unsigned initFlag, unsigned* threadId);
