// Win32 error codes and the calling thread's last error.
#pragma once

#include "winapi/export.h"
#include "winapi/types.h"

#define ERROR_SUCCESS 0u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_NOT_SUPPORTED 50u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_MOD_NOT_FOUND 126u
#define ERROR_PROC_NOT_FOUND 127u
#define ERROR_INVALID_FLAGS 1004u
#define ERROR_NO_UNICODE_TRANSLATION 1113u

extern "C" {
// Per thread, as on Windows: a call that fails sets it; most successful calls leave it alone.
WINAPI_EXPORT DWORD GetLastError(void);
WINAPI_EXPORT void SetLastError(DWORD error);
}
