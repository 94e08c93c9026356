#include <chrono>
#include <thread>

#include "winapi/sync.h"

extern "C" WINAPI_EXPORT void Sleep(DWORD milliseconds) {
  // Sleep(0) gives up the rest of the time slice, as on Windows.
  if (milliseconds == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
