// Events and waits: what BaseThread and the decoder's handshake between PutData and its
// worker rely on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "winapi_control.h"

namespace {

using Clock = std::chrono::steady_clock;

struct EventCase {
  const char* name;
  BOOL manualReset;
};

class EventTest : public ::testing::TestWithParam<EventCase> {
 protected:
  void SetUp() override { openHandles_ = winapi_open_handle_count(); }
  void TearDown() override { EXPECT_EQ(winapi_open_handle_count(), openHandles_) << "a handle was left open"; }

 private:
  unsigned openHandles_ = 0;
};

TEST_P(EventTest, InitialStateAndTimeouts) {
  HANDLE unsignalled = CreateEventW(nullptr, GetParam().manualReset, FALSE, nullptr);
  ASSERT_NE(unsignalled, nullptr);
  EXPECT_EQ(WaitForSingleObject(unsignalled, 0), WAIT_TIMEOUT);
  const auto start = Clock::now();
  EXPECT_EQ(WaitForSingleObject(unsignalled, 40), WAIT_TIMEOUT);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(40));

  HANDLE signalled = CreateEventW(nullptr, GetParam().manualReset, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(signalled, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(signalled));
  EXPECT_EQ(WaitForSingleObject(signalled, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(unsignalled));
  EXPECT_TRUE(CloseHandle(signalled));
}

TEST_P(EventTest, SetReleasesABlockedWaiter) {
  HANDLE event = CreateEventW(nullptr, GetParam().manualReset, FALSE, nullptr);
  std::atomic<DWORD> result{WAIT_FAILED};
  std::thread waiter([&] { result = WaitForSingleObject(event, INFINITE); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(result.load(), WAIT_FAILED) << "the waiter returned before the event was set";
  EXPECT_TRUE(SetEvent(event));
  waiter.join();
  EXPECT_EQ(result.load(), WAIT_OBJECT_0);
  CloseHandle(event);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EventTest,
                         ::testing::Values(EventCase{"ManualReset", TRUE}, EventCase{"AutoReset", FALSE}),
                         [](const auto& info) { return std::string(info.param.name); });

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
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "the released waiter did not take the signal back";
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

TEST(Handles, ANewHandleNeverReusesAClosedOne) {
  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  CloseHandle(first);
  HANDLE second = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_FAILED);
  CloseHandle(second);
}

}  // namespace
