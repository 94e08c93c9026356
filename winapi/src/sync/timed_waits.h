// Counts of the waits that had a time-out, so that a program can tell how often a thread
// slept its whole time-out instead of being woken (winapi_control.h reads them).
#pragma once

namespace winapi_sync {

// One wait with a finite, non-zero time-out ended; `ranOut` when the time-out ended it.
void CountTimedWait(bool ranOut);

}  // namespace winapi_sync
