// BaseThread: start, stop, join, restart, destruction with and without join, a failed
// start, the worker's COM apartment, and a worker that ends before Start returns.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "threading/base_thread.h"
#include "winapi_control.h"

namespace {

// Uses the base body: runs until stopped.
class Idler : public BaseThread {};

// A body that ends on its own at once.
class OneShot : public BaseThread {
 public:
  // Atomic because the worker counts here while the test thread may read it without a Join in
  // between.
  std::atomic<int> runs{0};

 protected:
  void svc() override { ++runs; }
};

// Signals when it has begun, looks at the stop request after `lookAfterMs`, then waits
// for it. What it reports lives outside the object, because the destructor may stop it
// after the derived part is gone.
class Announcer : public BaseThread {
 public:
  struct Report {
    // Manual-reset, so once set it stays signalled through every wait. A test that starts the same
    // body twice has to reset it before each Start.
    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> stoppedRuns{0};
    std::atomic<bool> stopSeenAtFirstLook{false};
    std::atomic<bool> stopRequestedAtFirstLook{false};
    // Starts as the value the restart test rejects, so a body that never stored its answer cannot
    // pass. multithreadedRequest starts as S_OK for the same reason.
    std::atomic<bool> stopRequestedOnEntry{true};
    std::atomic<HRESULT> multithreadedRequest{S_OK};
    ~Report() { CloseHandle(started); }
  };
  explicit Announcer(Report* report, DWORD lookAfterMs = 0) : report_(report), lookAfterMs_(lookAfterMs) {}

 protected:
  void svc() override {
    // Both members are copied to locals before anything else. When the base destructor does the
    // stopping, report_ is already gone, yet the body still has to count its stopped run through
    // the pointer.
    Report* report = report_;
    const DWORD lookAfterMs = lookAfterMs_;
    // Asks for the mode the worker should not have. In a single-threaded apartment this fails with
    // RPC_E_CHANGED_MODE and adds no initialisation, so no CoUninitialize is owed for it.
    report->multithreadedRequest = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    report->stopRequestedOnEntry = StopRequested();
    // Comes after the two stores above, so a test that has waited for `started` reads this run's
    // answers.
    SetEvent(report->started);
    Sleep(lookAfterMs);
    report->stopRequestedAtFirstLook = StopRequested();
    // A zero timeout only polls. If this poll used the signal up, as with an auto-reset event, the
    // endless wait below would hang after a Stop that came early.
    report->stopSeenAtFirstLook = WaitForSingleObject(m_hStopEvent, 0) == WAIT_OBJECT_0;
    WaitForSingleObject(m_hStopEvent, INFINITE);
    // Reached only once the stop request has ended the wait, so a count of 1 proves that the body
    // ran to its end.
    ++report->stoppedRuns;
  }

 private:
  Report* report_;
  DWORD lookAfterMs_;
};

// Polls up to 1000 times with a 1 ms sleep, then reads the state once more, so a state that never
// comes gives false and not a hang. It does not join, which lets a test see Finished while the
// thread is still unjoined.
bool WaitForState(const BaseThread& thread, BaseThread::State state) {
  for (int i = 0; i < 1000 && thread.GetState() != state; ++i) Sleep(1);
  return thread.GetState() == state;
}

class BaseThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { baseline_ = winapi_open_handle_count(); }
  void TearDown() override {
    // Both settings live outside the fixture. One that a test left unused would otherwise hit the
    // thread starts of the next test.
    winapi_fail_next_thread_starts(0);
    winapi_end_next_threads_before_start_returns(0);
    // TearDown runs after the test body's locals are destroyed, so the objects' events and thread
    // handles must all be closed by now.
    EXPECT_EQ(winapi_open_handle_count(), baseline_) << "a handle was left open";
  }
  // Handles open now beyond the test's start: two events per object, plus its thread.
  unsigned OpenHandles() const { return winapi_open_handle_count() - baseline_; }

 private:
  unsigned baseline_ = 0;
};

TEST_F(BaseThreadTest, StartStopJoinAndRestart) {
  Idler thread;
  EXPECT_EQ(thread.GetState(), BaseThread::Idle);
  EXPECT_EQ(OpenHandles(), 2u);
  EXPECT_EQ(thread.Start(), 1);
  EXPECT_EQ(thread.GetState(), BaseThread::Running);
  EXPECT_EQ(OpenHandles(), 3u);
  EXPECT_EQ(thread.Start(), 0) << "a second thread is never started";
  EXPECT_EQ(OpenHandles(), 3u);
  EXPECT_EQ(thread.Stop(), 1);
  EXPECT_EQ(thread.Join(), 0u);
  EXPECT_EQ(thread.GetState(), BaseThread::Finished);
  // With the worker finished there is nothing left to stop, hence 0, while a second Join returns 0
  // again and does not block.
  EXPECT_EQ(thread.Stop(), 0);
  EXPECT_EQ(thread.Join(), 0u);

  EXPECT_EQ(thread.Start(), 1) << "a finished object starts again";
  // Two events and one thread make 3. A restart that kept the old thread's handle would show 4.
  EXPECT_EQ(OpenHandles(), 3u) << "the old thread's handle was closed";
  EXPECT_EQ(thread.Stop(), 1);
  EXPECT_EQ(thread.Join(), 0u);
}

TEST_F(BaseThreadTest, NeverStartedObjectWaitsForNothing) {
  auto thread = std::make_unique<Idler>();
  EXPECT_EQ(thread->Stop(), 0);
  EXPECT_EQ(thread->Join(), 0u);
  // Destruction is the step under test here: it must return although no worker ever ran.
  thread.reset();
}

TEST_F(BaseThreadTest, DestroyingARunningObjectStopsAndWaitsForIt) {
  Announcer::Report report;
  auto thread = std::make_unique<Announcer>(&report);
  ASSERT_EQ(thread->Start(), 1);
  // Waits until the body has begun and copied its members. Destroying the object earlier could
  // take the derived part away before the worker reached svc.
  ASSERT_EQ(WaitForSingleObject(report.started, 5000), WAIT_OBJECT_0);
  thread.reset();
  EXPECT_EQ(report.stoppedRuns.load(), 1) << "the destructor returned before the body had ended";
}

TEST_F(BaseThreadTest, DestroyingAnObjectWhoseThreadEndedUnjoinedReturns) {
  auto thread = std::make_unique<OneShot>();
  ASSERT_EQ(thread->Start(), 1);
  // Waits for the state and not with Join, so the destructor meets a thread that has ended but was
  // never joined.
  ASSERT_TRUE(WaitForState(*thread, BaseThread::Finished));
  EXPECT_EQ(thread->runs.load(), 1);
  thread.reset();
}

TEST_F(BaseThreadTest, WorkerEndingBeforeStartReturnsIsReportedFinished) {
  OneShot thread;
  // Makes the worker run to its end inside the next Start call. That is why runs can be checked
  // right after Start, with no wait.
  winapi_end_next_threads_before_start_returns(1);
  ASSERT_EQ(thread.Start(), 1);
  EXPECT_EQ(thread.runs.load(), 1);
  EXPECT_EQ(thread.GetState(), BaseThread::Finished) << "Start overwrote the worker's Finished";
  EXPECT_EQ(thread.Start(), 1) << "the object must not stay stuck as Running";
  EXPECT_EQ(thread.Join(), 0u);
  // The forced early end covered one start only, so the second worker may still be running when
  // Start returns. The Join above is what makes 2 certain.
  EXPECT_EQ(thread.runs.load(), 2);
}

TEST_F(BaseThreadTest, FailedStartKeepsTheStateAndLeavesNothingToWaitFor) {
  OneShot thread;
  winapi_fail_next_thread_starts(1);
  EXPECT_EQ(thread.Start(), 0);
  EXPECT_EQ(thread.GetState(), BaseThread::Idle);
  EXPECT_EQ(OpenHandles(), 2u) << "no thread handle";
  EXPECT_EQ(thread.Join(), 0u);
  EXPECT_EQ(thread.Stop(), 0);

  // A full run first brings the object to Finished, so the second failed start is checked from a
  // state other than Idle.
  ASSERT_EQ(thread.Start(), 1);
  ASSERT_EQ(thread.Join(), 0u);
  winapi_fail_next_thread_starts(1);
  EXPECT_EQ(thread.Start(), 0);
  EXPECT_EQ(thread.GetState(), BaseThread::Finished) << "a failed restart keeps Finished";
  // The one run comes from the start that worked; neither failed start may call the body.
  EXPECT_EQ(thread.runs.load(), 1);
}

TEST_F(BaseThreadTest, BodyRunsInASingleThreadedApartment) {
  Announcer::Report report;
  Announcer thread(&report);
  ASSERT_EQ(thread.Start(), 1);
  ASSERT_EQ(WaitForSingleObject(report.started, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(report.multithreadedRequest.load(), RPC_E_CHANGED_MODE);
  thread.Stop();
  thread.Join();
}

TEST_F(BaseThreadTest, StopRequestStaysSetForABodyThatLooksLate) {
  Announcer::Report report;
  // The body sleeps 40 ms after signalling, so Stop normally comes before its first look. A
  // request that reached only threads already waiting would be missed, and both first-look flags
  // would stay false.
  Announcer thread(&report, /*lookAfterMs=*/40);
  ASSERT_EQ(thread.Start(), 1);
  ASSERT_EQ(WaitForSingleObject(report.started, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(thread.Stop(), 1);
  EXPECT_EQ(thread.Join(), 0u);
  EXPECT_TRUE(report.stopSeenAtFirstLook.load());
  EXPECT_TRUE(report.stopRequestedAtFirstLook.load());
  EXPECT_EQ(report.stoppedRuns.load(), 1);
}

TEST_F(BaseThreadTest, EachStartedBodyBeginsWithoutAStopRequest) {
  Announcer::Report report;
  Announcer thread(&report);
  for (int run = 1; run <= 2; ++run) {
    // The event is still set from the previous run. Without the reset the second wait would return
    // at once and could read the first run's answer, hiding a stop request left over from the
    // first Stop.
    ResetEvent(report.started);
    ASSERT_EQ(thread.Start(), 1);
    ASSERT_EQ(WaitForSingleObject(report.started, 5000), WAIT_OBJECT_0);
    EXPECT_FALSE(report.stopRequestedOnEntry.load()) << "run " << run;
    EXPECT_EQ(thread.Stop(), 1);
    EXPECT_EQ(thread.Join(), 0u);
    EXPECT_EQ(report.stoppedRuns.load(), run);
  }
}

}  // namespace
