/*
 * Keeps one error code per thread, so threads never overwrite each other's.
 */
#include "winapi/errors.h"

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
}

extern "C" {
WINAPI_EXPORT DWORD GetLastError(void) { return lastError; }
WINAPI_EXPORT void SetLastError(DWORD error) { lastError = error; }
}
