// Test control of the Win32 layer's threads and handles (Linux build only). Not part
// of Win32; the plug-in never calls it. Safe to call from any thread.
#pragma once

#include "winapi/export.h"

extern "C" {
// The next `count` calls of _beginthreadex fail as when the system has no resources
// left: they start no thread, return 0 and set errno to EAGAIN. 0 cancels what is left.
WINAPI_EXPORT void winapi_fail_next_thread_starts(unsigned count);
// The next `count` calls of _beginthreadex return only after the new thread has ended:
// the worst case of scheduling, for code that must not assume that a new thread waits
// for its creator. 0 cancels what is left.
WINAPI_EXPORT void winapi_end_next_threads_before_start_returns(unsigned count);
// Event and thread handles open in the process now, so that tests can prove that
// every handle was closed.
WINAPI_EXPORT unsigned winapi_open_handle_count(void);
// Waits on event and thread handles with a finite, non-zero time-out since the process
// started: all that ended, and those that the time-out ended (WAIT_TIMEOUT) because
// nobody signalled the object in time. Polls with a time-out of 0 are not counted.
WINAPI_EXPORT unsigned long long winapi_timed_wait_count(void);
// Processor time, in nanoseconds, that the threads started by _beginthreadex have used since
// the process started: the ended ones and the running ones alike.
WINAPI_EXPORT unsigned long long winapi_started_threads_cpu_ns(void);
WINAPI_EXPORT unsigned long long winapi_timed_waits_run_out(void);
}
