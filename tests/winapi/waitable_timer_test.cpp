// Waitable timers: signalled at their due time, finer than a millisecond, taken back by
// the wait they release unless made manual-reset; cancelled or re-armed timers stay quiet.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

LARGE_INTEGER RelativeMicroseconds(long long microseconds) {
  LARGE_INTEGER due;
  due.QuadPart = -microseconds * 10;
  return due;
}

struct TimerCase {
  const char* name;
  DWORD flags;
  bool secondWaitSignalled;  // a manual-reset timer stays signalled after the first wait
};

class WaitableTimerTest : public ::testing::TestWithParam<TimerCase> {};

TEST_P(WaitableTimerTest, SignalledAtItsDueTimeAndNotBefore) {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, GetParam().flags, TIMER_ALL_ACCESS);
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(WaitForSingleObject(timer, 0), WAIT_TIMEOUT) << "a new timer is not signalled";

  const LARGE_INTEGER due = RelativeMicroseconds(300);
  const Clock::time_point armed = Clock::now();
  ASSERT_TRUE(SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE));
  EXPECT_EQ(WaitForSingleObject(timer, 30), WAIT_OBJECT_0);
  const auto waited = Clock::now() - armed;
  EXPECT_GE(waited, std::chrono::microseconds(300));
  // Well under the millisecond that an event's time-out would round it to, with room for a
  // loaded machine.
  EXPECT_LT(waited, std::chrono::milliseconds(20));
  EXPECT_EQ(WaitForSingleObject(timer, 0), GetParam().secondWaitSignalled ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(timer));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WaitableTimerTest,
    ::testing::Values(TimerCase{"AutoReset", CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, false},
                      TimerCase{"ManualReset",
                                CREATE_WAITABLE_TIMER_HIGH_RESOLUTION | CREATE_WAITABLE_TIMER_MANUAL_RESET,
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

// A new auto-reset timer, armed for `due` and then changed by `change` before that time;
// null when this thread was kept from running until the due time had passed. The case means
// nothing then: a timer that went off first stays signalled when it is cancelled (so
// Windows documents), and Wine also keeps that signal when the timer is re-armed.
HANDLE ArmedThenChangedInTime(std::chrono::microseconds due, BOOL (*change)(HANDLE timer)) {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  if (!timer) return nullptr;
  const LARGE_INTEGER relative = RelativeMicroseconds(due.count());
  const Clock::time_point armed = Clock::now();
  const bool changed = SetWaitableTimer(timer, &relative, 0, nullptr, nullptr, FALSE) && change(timer);
  if (changed && Clock::now() - armed < due) return timer;
  CloseHandle(timer);
  return nullptr;
}

TEST(WaitableTimer, CancelledOrReArmedTimerIsNotSignalledAtTheOldTime) {
  const struct {
    const char* what;
    BOOL (*change)(HANDLE timer);
  } cases[] = {
      {"cancelled", [](HANDLE timer) { return CancelWaitableTimer(timer); }},
      {"re-armed a second later",
       [](HANDLE timer) {
         const LARGE_INTEGER later = RelativeMicroseconds(1000 * 1000);
         return SetWaitableTimer(timer, &later, 0, nullptr, nullptr, FALSE);
       }},
  };
  constexpr std::chrono::microseconds kDue(2000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE timer = nullptr;
    // A loaded machine may pause this thread past the due time: such a try is made again.
    for (int attempt = 0; attempt < 20 && !timer; ++attempt) timer = ArmedThenChangedInTime(kDue, c.change);
    ASSERT_NE(timer, nullptr) << "never changed within " << kDue.count() << " us of arming";
    // The wait covers the old due time, at most 2 ms after the change.
    EXPECT_EQ(WaitForSingleObject(timer, 5), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(timer));
  }
}

TEST(WaitableTimer, ArmingWakesAWaiterThatIsAlreadyBlocked) {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  ASSERT_NE(timer, nullptr);
  DWORD result = WAIT_FAILED;
  std::thread waiter([&] { result = WaitForSingleObject(timer, 2000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const LARGE_INTEGER due = RelativeMicroseconds(100);
  ASSERT_TRUE(SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE));
  const Clock::time_point armed = Clock::now();
  waiter.join();
  EXPECT_EQ(result, WAIT_OBJECT_0);
  EXPECT_LT(Clock::now() - armed, std::chrono::milliseconds(500));
  EXPECT_TRUE(CloseHandle(timer));
}

TEST(WaitableTimer, WhatIsNotSupportedIsRefused) {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  ASSERT_NE(timer, nullptr);
  LARGE_INTEGER absolute;
  absolute.QuadPart = 1;
  EXPECT_FALSE(SetWaitableTimer(timer, &absolute, 0, nullptr, nullptr, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  const LARGE_INTEGER due = RelativeMicroseconds(100);
  EXPECT_FALSE(SetWaitableTimer(timer, &due, 10, nullptr, nullptr, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_FALSE(SetWaitableTimer(nullptr, &due, 0, nullptr, nullptr, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(CreateWaitableTimerExW(nullptr, nullptr, 0x100, TIMER_ALL_ACCESS), nullptr);
  EXPECT_TRUE(CloseHandle(timer));
}

}  // namespace
