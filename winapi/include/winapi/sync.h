// Events, waits, critical sections and handles.
#pragma once

#include "winapi/export.h"
#include "winapi/types.h"

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// Opaque storage for a recursive lock; large enough for a pthread mutex.
struct CRITICAL_SECTION {
  alignas(8) unsigned char opaque[64];
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

extern "C" {
WINAPI_EXPORT HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                                  LPCWSTR name);
WINAPI_EXPORT BOOL SetEvent(HANDLE event);
WINAPI_EXPORT BOOL ResetEvent(HANDLE event);
// Works on events and on thread handles (signalled once the thread has ended).
WINAPI_EXPORT DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
WINAPI_EXPORT BOOL CloseHandle(HANDLE handle);
WINAPI_EXPORT void Sleep(DWORD milliseconds);
WINAPI_EXPORT DWORD GetCurrentThreadId(void);

WINAPI_EXPORT void InitializeCriticalSection(LPCRITICAL_SECTION section);
WINAPI_EXPORT void DeleteCriticalSection(LPCRITICAL_SECTION section);
WINAPI_EXPORT void EnterCriticalSection(LPCRITICAL_SECTION section);
WINAPI_EXPORT void LeaveCriticalSection(LPCRITICAL_SECTION section);
}
