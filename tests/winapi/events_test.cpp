// Events and waits: what BaseThread and the decoder's handshake between PutData and its
// worker rely on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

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
  // Remembers the count instead of expecting zero at the end, so handles opened outside the test
  // do not matter.
  void SetUp() override { openHandles_ = winapi_open_handle_count(); }
  void TearDown() override {
    EXPECT_EQ(winapi_open_handle_count(), openHandles_) << "a handle was left open";
  }

 private:
  unsigned openHandles_ = 0;
};

TEST_P(EventTest, InitialStateAndTimeouts) {
  HANDLE unsignalled = CreateEventW(nullptr, GetParam().manualReset, FALSE, nullptr);
  ASSERT_NE(unsignalled, nullptr);
  EXPECT_EQ(WaitForSingleObject(unsignalled, 0), WAIT_TIMEOUT);
  const auto start = Clock::now();
  EXPECT_EQ(WaitForSingleObject(unsignalled, 40), WAIT_TIMEOUT);
  // Only the lower bound is checked, since a busy machine may wake the thread much later than 40
  // ms.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(40));

  HANDLE signalled = CreateEventW(nullptr, GetParam().manualReset, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(signalled, 0), WAIT_OBJECT_0);
  // For the auto-reset kind the wait above has already taken the signal; resetting an unsignalled
  // event still succeeds.
  EXPECT_TRUE(ResetEvent(signalled));
  EXPECT_EQ(WaitForSingleObject(signalled, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(unsignalled));
  EXPECT_TRUE(CloseHandle(signalled));
}

TEST_P(EventTest, SetReleasesABlockedWaiter) {
  HANDLE event = CreateEventW(nullptr, GetParam().manualReset, FALSE, nullptr);
  // WAIT_FAILED stands for "not returned yet", as a working wait on the event would not store it.
  std::atomic<DWORD> result{WAIT_FAILED};
  std::thread waiter([&] { result = WaitForSingleObject(event, INFINITE); });
  // Gives the waiter time to block. Should it start later, the event stays set until its wait, so
  // the test passes all the same.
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

TEST(Handles, ANewHandleNeverReusesAClosedOne) {
  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  CloseHandle(first);
  // Created signalled on purpose: if it had taken over the closed handle's value, the wait on
  // `first` would return WAIT_OBJECT_0 instead of failing.
  HANDLE second = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_FAILED);
  CloseHandle(second);
}

}  // namespace
