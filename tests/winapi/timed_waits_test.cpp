// The counts of timed waits (winapi_control.h): which waits they take in, and which of those
// the time-out ended. qdx-play --bench reports them for the decoder's 30 ms handshake waits.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/platform.h"
#include "winapi_control.h"

namespace {

constexpr DWORD kLongLimit = 5000;  // a time-out that a signal always beats

struct WaitCase {
  const char* name;
  BOOL manualReset;
  BOOL signalledBefore;  // the event's state when the wait begins
  bool setDuringWait;    // another thread sets the event while the wait blocks
  DWORD milliseconds;
  DWORD result;
  unsigned long long counted;  // how much the count of timed waits grows
  unsigned long long ranOut;   // how much the count of waits that ran out grows
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class TimedWaitCountTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(TimedWaitCountTest, CountsTheWaitAsItEnded) {
  const WaitCase& c = GetParam();
  HANDLE event = CreateEventW(nullptr, c.manualReset, c.signalledBefore, nullptr);
  ASSERT_NE(event, nullptr);
  const unsigned long long timedBefore = winapi_timed_wait_count();
  const unsigned long long ranOutBefore = winapi_timed_waits_run_out();
  std::thread setter;
  if (c.setDuringWait) {
    setter = std::thread([event] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      SetEvent(event);
    });
  }
  EXPECT_EQ(WaitForSingleObject(event, c.milliseconds), c.result);
  if (setter.joinable()) setter.join();
  EXPECT_EQ(winapi_timed_wait_count() - timedBefore, c.counted);
  EXPECT_EQ(winapi_timed_waits_run_out() - ranOutBefore, c.ranOut);
  CloseHandle(event);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, TimedWaitCountTest,
    ::testing::Values(WaitCase{"UnsignalledRunsOut", FALSE, FALSE, false, 20, WAIT_TIMEOUT, 1, 1},
                      WaitCase{"ManualUnsignalledRunsOut", TRUE, FALSE, false, 20, WAIT_TIMEOUT, 1, 1},
                      WaitCase{"SignalledBeforeIsTimedButNotRunOut", FALSE, TRUE, false, 20, WAIT_OBJECT_0, 1,
                               0},
                      WaitCase{"SignalledDuringTheWait", FALSE, FALSE, true, kLongLimit, WAIT_OBJECT_0, 1, 0},
                      WaitCase{"PollOfAnUnsignalledEvent", FALSE, FALSE, false, 0, WAIT_TIMEOUT, 0, 0},
                      WaitCase{"PollOfASignalledEvent", TRUE, TRUE, false, 0, WAIT_OBJECT_0, 0, 0},
                      WaitCase{"InfiniteWaitIsNotTimed", FALSE, FALSE, true, INFINITE, WAIT_OBJECT_0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimedWaitCount, AFailedWaitIsNotCounted) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  CloseHandle(event);
  const unsigned long long timedBefore = winapi_timed_wait_count();
  EXPECT_EQ(WaitForSingleObject(event, 20), WAIT_FAILED);
  EXPECT_EQ(winapi_timed_wait_count(), timedBefore);
}

// A thread handle is waited on like an event: the wait runs out while the thread runs.
unsigned __stdcall SleepBriefly(void*) {
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return 0;
}

TEST(TimedWaitCount, WaitsOnAThreadCountToo) {
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, SleepBriefly, nullptr, 0, nullptr));
  ASSERT_NE(thread, nullptr);
  const unsigned long long timedBefore = winapi_timed_wait_count();
  const unsigned long long ranOutBefore = winapi_timed_waits_run_out();
  EXPECT_EQ(WaitForSingleObject(thread, 10), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(thread, kLongLimit), WAIT_OBJECT_0);
  EXPECT_EQ(winapi_timed_wait_count() - timedBefore, 2u);
  EXPECT_EQ(winapi_timed_waits_run_out() - ranOutBefore, 1u);
  CloseHandle(thread);
}

}  // namespace
