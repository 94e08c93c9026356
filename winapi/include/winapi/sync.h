// Events, waits, critical sections and handles.
#pragma once

#include "winapi/export.h"
#include "winapi/types.h"

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  LONGLONG QuadPart;
} LARGE_INTEGER;

typedef void(CALLBACK* PTIMERAPCROUTINE)(LPVOID argument, DWORD timerLowValue, DWORD timerHighValue);

// CreateWaitableTimerExW: a timer that keeps the time more finely than the system tick.
#define CREATE_WAITABLE_TIMER_MANUAL_RESET 0x00000001u
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002u
#define TIMER_ALL_ACCESS 0x001F0003u

// Opaque storage for a recursive lock; large enough for a pthread mutex.
struct CRITICAL_SECTION {
  alignas(8) unsigned char opaque[64];
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

extern "C" {
// Objects have no names here: a named event fails with ERROR_NOT_SUPPORTED.
WINAPI_EXPORT HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                                  LPCWSTR name);
WINAPI_EXPORT BOOL SetEvent(HANDLE event);
WINAPI_EXPORT BOOL ResetEvent(HANDLE event);
// Works on events and on thread handles (signalled once the thread has ended).
WINAPI_EXPORT DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
WINAPI_EXPORT BOOL CloseHandle(HANDLE handle);
// Waitable timers, waited for with WaitForSingleObject. Without
// CREATE_WAITABLE_TIMER_MANUAL_RESET a timer is taken back by the wait that it releases.
// The due time is relative when negative, in units of 100 ns (absolute times, periods,
// completion routines, names and access other than TIMER_ALL_ACCESS are not supported: they
// fail with ERROR_NOT_SUPPORTED). A resume request sets the timer and leaves
// ERROR_NOT_SUPPORTED as the last error, as Windows does on a machine that cannot wake.
WINAPI_EXPORT HANDLE CreateWaitableTimerExW(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name, DWORD flags,
                                            DWORD desiredAccess);
WINAPI_EXPORT BOOL SetWaitableTimer(HANDLE timer, const LARGE_INTEGER* dueTime, LONG period,
                                    PTIMERAPCROUTINE completionRoutine, LPVOID routineArgument, BOOL resume);
WINAPI_EXPORT BOOL CancelWaitableTimer(HANDLE timer);
WINAPI_EXPORT void Sleep(DWORD milliseconds);
WINAPI_EXPORT DWORD GetCurrentThreadId(void);
// The pseudo handle that names the calling thread; it needs no CloseHandle and is not waitable.
WINAPI_EXPORT HANDLE GetCurrentThread(void);
// Runs the thread on the processors of `mask` (bit n: processor n) and gives the mask it had,
// or 0 when it fails: ERROR_INVALID_HANDLE for any handle but GetCurrentThread's,
// ERROR_INVALID_PARAMETER for a mask with no processor that the process may use.
WINAPI_EXPORT DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask);

WINAPI_EXPORT void InitializeCriticalSection(LPCRITICAL_SECTION section);
WINAPI_EXPORT void DeleteCriticalSection(LPCRITICAL_SECTION section);
WINAPI_EXPORT void EnterCriticalSection(LPCRITICAL_SECTION section);
WINAPI_EXPORT void LeaveCriticalSection(LPCRITICAL_SECTION section);
}
