// _beginthreadex handles: waitable until the thread ends, closable at any time; Sleep;
// the test controls that BaseThread's tests use.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <sched.h>
#include <time.h>

#include "platform/platform.h"
#include "winapi_control.h"

namespace {

// Most tests here start a thread that blocks on a manual-reset event, so the test decides when it
// may finish, then compare what the thread recorded with what its handle reports. The gate lives
// on the test's stack and is passed by pointer, so a test must not return before the thread is
// done with it. The fixture compares the count of open handles before and after each test and
// clears the scripted thread behaviour. The affinity tests use plain std::thread instead and leave
// the fixture out.
struct Gate {
  HANDLE open = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> runs{0};
  std::atomic<DWORD> seenId{0};
  ~Gate() { CloseHandle(open); }
};

unsigned __stdcall WaitAtGate(void* param) {
  auto* gate = static_cast<Gate*>(param);
  // Stored before the wait, so the id is known even while the gate is shut.
  gate->seenId = GetCurrentThreadId();
  WaitForSingleObject(gate->open, INFINITE);
  // The thread's last use of the gate: once a test sees runs at 1, the gate may be destroyed.
  ++gate->runs;
  return 7;
}

class ThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { openHandles_ = winapi_open_handle_count(); }
  void TearDown() override {
    // Scripted starts left over from a test that stopped early would otherwise hit the next test's
    // threads.
    winapi_fail_next_thread_starts(0);
    winapi_end_next_threads_before_start_returns(0);
    // Gates are locals of the test body, so their events are already closed when this count is
    // taken.
    EXPECT_EQ(winapi_open_handle_count(), openHandles_) << "a handle was left open";
  }

  static HANDLE Begin(Gate& gate, unsigned* id = nullptr) {
    // _beginthreadex reports failure as 0, which the cast turns into a null handle.
    return reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WaitAtGate, &gate, 0, id));
  }

 private:
  unsigned openHandles_ = 0;
};

TEST_F(ThreadTest, HandleIsSignalledOnlyOnceTheThreadHasEnded) {
  Gate gate;
  unsigned id = 0;
  HANDLE thread = Begin(gate, &id);
  ASSERT_NE(thread, nullptr);
  // The gate is still shut, so the thread cannot have ended and the wait must use up its 30 ms.
  EXPECT_EQ(WaitForSingleObject(thread, 30), WAIT_TIMEOUT);
  SetEvent(gate.open);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(gate.runs.load(), 1);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(gate.seenId.load(), id) << "the reported id is the one the thread sees";
  EXPECT_NE(id, GetCurrentThreadId());
  // A finished thread stays signalled for every later wait.
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(thread));
}

TEST_F(ThreadTest, HandleCanBeClosedWhileTheThreadRuns) {
  Gate gate;
  HANDLE thread = Begin(gate);
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(CloseHandle(thread));
  SetEvent(gate.open);
  // With the handle closed there is nothing to wait on, so the counter is polled: up to 500 sleeps
  // of 2 ms, about a second at least before giving up.
  for (int i = 0; i < 500 && gate.runs.load() == 0; ++i) Sleep(2);
  EXPECT_EQ(gate.runs.load(), 1) << "closing the handle must not end or lose the thread";
}

TEST_F(ThreadTest, ScriptedFailureStartsNoThread) {
  Gate gate;
  SetEvent(gate.open);
  winapi_fail_next_thread_starts(1);
  errno = 0;
  EXPECT_EQ(Begin(gate), nullptr);
  EXPECT_EQ(errno, EAGAIN);
  HANDLE next = Begin(gate);  // only the next start fails
  ASSERT_NE(next, nullptr);
  WaitForSingleObject(next, INFINITE);
  CloseHandle(next);
  // Two starts were asked for and one run is counted, so the failed one never reached WaitAtGate.
  EXPECT_EQ(gate.runs.load(), 1);
}

TEST_F(ThreadTest, StartCanBeMadeToReturnAfterTheThreadHasEnded) {
  Gate gate;
  // The gate must be open before the start: Begin returns only after the thread has ended, and a
  // shut gate would block both for good.
  SetEvent(gate.open);
  winapi_end_next_threads_before_start_returns(1);
  HANDLE thread = Begin(gate);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(gate.runs.load(), 1);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
  CloseHandle(thread);
}

TEST_F(ThreadTest, SuspendedStartIsRefused) {
  Gate gate;
  errno = 0;
  EXPECT_EQ(_beginthreadex(nullptr, 0, WaitAtGate, &gate, CREATE_SUSPENDED, nullptr), 0u);
  EXPECT_EQ(errno, EINVAL);
  // A missing start routine is refused as well, with no flag involved.
  EXPECT_EQ(_beginthreadex(nullptr, 0, nullptr, &gate, 0, nullptr), 0u);
}

unsigned long long OwnCpuNs() {
  timespec now{};
  // This clock counts only the calling thread's processor time, so a value means something only
  // against another from the same thread.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<unsigned long long>(now.tv_sec) * 1000000000ull +
         static_cast<unsigned long long>(now.tv_nsec);
}

// Works until it has used 30 ms of processor time, however long a loaded machine makes that.
unsigned __stdcall BusyFor30Ms(void*) {
  const unsigned long long end = OwnCpuNs() + 30000000ull;
  while (OwnCpuNs() < end) {
  }
  return 0;
}

TEST_F(ThreadTest, StartedThreadsCountTheProcessorTimeTheyUseRunningAndEnded) {
  Gate gate;
  // Only differences are compared, because threads of earlier tests may already have added to the
  // total.
  const unsigned long long before = winapi_started_threads_cpu_ns();
  HANDLE waiting = Begin(gate);
  HANDLE busy = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, BusyFor30Ms, nullptr, 0, nullptr));
  ASSERT_NE(waiting, nullptr);
  ASSERT_NE(busy, nullptr);
  ASSERT_EQ(WaitForSingleObject(busy, INFINITE), WAIT_OBJECT_0);
  // Read while one thread has ended and the other is still blocked, so the total has to cover both
  // kinds.
  const unsigned long long afterBusy = winapi_started_threads_cpu_ns();
  // The busy thread's 30 ms; the waiting one adds next to none, as does this thread's own
  // work, which is not counted.
  EXPECT_GE(afterBusy - before, 30000000ull);
  EXPECT_LT(afterBusy - before, 100000000ull);
  SetEvent(gate.open);
  ASSERT_EQ(WaitForSingleObject(waiting, INFINITE), WAIT_OBJECT_0);
  EXPECT_GE(winapi_started_threads_cpu_ns(), afterBusy) << "ended threads keep their time";
  CloseHandle(waiting);
  CloseHandle(busy);
}

// Each case runs on a thread of its own, so that no test leaves the runner pinned.
TEST(ThreadAffinity, PinsTheCallingThreadAndGivesTheMaskItHad) {
  // A failed ASSERT leaves only this lambda, so the thread is still joined.
  std::thread([] {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    DWORD_PTR had = 0;
    int last = -1;
    // The mask has 64 bits, so higher processors are left out. With processors 0 and 2 allowed,
    // had becomes 5, last 2 and one 4.
    for (int cpu = 0; cpu < 64; ++cpu) {
      if (!CPU_ISSET(cpu, &allowed)) continue;
      had |= DWORD_PTR{1} << cpu;
      last = cpu;
    }
    ASSERT_GE(last, 0);
    const DWORD_PTR one = DWORD_PTR{1} << last;
    EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), one), had);
    Sleep(0);
    EXPECT_EQ(sched_getcpu(), last);
    cpu_set_t now;
    ASSERT_EQ(sched_getaffinity(0, sizeof now, &now), 0);
    EXPECT_EQ(CPU_COUNT(&now), 1);
    // Puts the old mask back, and the value returned shows that the pinning was in force.
    EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), had), one);
  }).join();
}

TEST(ThreadAffinity, RefusesOtherThreadsAndEmptyMasks) {
  std::thread([] {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const struct {
      const char* what;
      HANDLE thread;
      DWORD_PTR mask;
      DWORD error;
    } cases[] = {
        {"another handle", event, 1, ERROR_INVALID_HANDLE},
        {"a null handle", nullptr, 1, ERROR_INVALID_HANDLE},
        {"no processor", GetCurrentThread(), 0, ERROR_INVALID_PARAMETER},
    };
    // Each case has a single fault: the bad handles come with a non-empty mask, and the empty mask
    // with a valid thread.
    for (const auto& c : cases) {
      SetLastError(0);
      EXPECT_EQ(SetThreadAffinityMask(c.thread, c.mask), 0u) << c.what;
      EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    CloseHandle(event);
  }).join();
}

}  // namespace
