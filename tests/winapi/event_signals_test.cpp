// Auto- and manual-reset events as the worker's handshake uses them, and handles that are
// not open: only Win32 names, so that the Windows suite holds Wine to the same expectations.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace {

// Waiters that block on `event` until released or until `limit` passes; counts the releases.
struct Waiters {
  Waiters(HANDLE event, int count, DWORD limit) {
    for (int i = 0; i < count; ++i)
      threads.emplace_back([=] {
        if (WaitForSingleObject(event, limit) == WAIT_OBJECT_0) ++released;
      });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // let them all block
  }
  int JoinAll() {
    for (std::thread& t : threads) t.join();
    return released.load();
  }
  std::vector<std::thread> threads;
  std::atomic<int> released{0};
};

TEST(AutoResetEvent, OneSetWakesExactlyOneWaiterAndIsTakenBack) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  Waiters waiters(event, 4, 300);
  SetEvent(event);
  EXPECT_EQ(waiters.JoinAll(), 1);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT)
      << "the released waiter did not take the signal back";
  CloseHandle(event);
}

TEST(AutoResetEvent, ASignalWithoutWaiterIsKeptForTheNextWaitOnly) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetEvent(event);
  SetEvent(event);  // signals do not add up
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
}

TEST(ManualResetEvent, StaysSetAndReleasesEveryWaiter) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Waiters waiters(event, 4, 2000);
  SetEvent(event);
  EXPECT_EQ(waiters.JoinAll(), 4);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  CloseHandle(event);
}

TEST(Handles, ClosedOrMadeUpHandlesAreRefused) {
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  ASSERT_TRUE(CloseHandle(event));
  HANDLE notOpen[] = {event, nullptr, reinterpret_cast<HANDLE>(uintptr_t{0x12345678})};
  for (HANDLE handle : notOpen) {
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetEvent(handle));
    EXPECT_FALSE(ResetEvent(handle));
    EXPECT_FALSE(CloseHandle(handle));
  }
}

}  // namespace
