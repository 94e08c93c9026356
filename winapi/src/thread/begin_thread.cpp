// _beginthreadex over POSIX threads. Each thread owns a reference to its Waitable, which
// it signals when its procedure has returned; the handle holds another, so the handle
// can be closed while the thread runs and waited for after the thread has ended.
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <memory>
#include <mutex>
#include <set>

#include "../sync/handle_table.h"
#include "process.h"
#include "thread_ids.h"
#include "winapi/sync.h"
#include "winapi_control.h"

namespace {

std::atomic<unsigned> failingStarts{0};

// Processor time of the threads that _beginthreadex started: those that ended, summed, and
// those that run, by their clocks. Never destroyed: a detached thread may end after exit began.
struct StartedThreads {
  std::mutex mutex;
  unsigned long long endedCpuNs = 0;
  std::set<pthread_t> running;
};

StartedThreads& Started() {
  static StartedThreads* const threads = new StartedThreads;
  return *threads;
}

unsigned long long CpuNs(clockid_t clock) {
  timespec now{};
  if (clock_gettime(clock, &now) != 0) return 0;
  return static_cast<unsigned long long>(now.tv_sec) * 1000000000ull +
         static_cast<unsigned long long>(now.tv_nsec);
}
std::atomic<unsigned> startsThatWaitForTheEnd{0};

struct ThreadStart {
  _beginthreadex_proc_type procedure;
  void* argument;
  DWORD id;
  std::shared_ptr<winapi_sync::Waitable> ended;
};

void* RunThread(void* param) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(param));
  winapi_thread::AdoptThreadId(start->id);
  StartedThreads& started = Started();
  {
    std::lock_guard<std::mutex> lock(started.mutex);
    started.running.insert(pthread_self());
  }
  start->procedure(start->argument);
  {
    std::lock_guard<std::mutex> lock(started.mutex);
    started.endedCpuNs += CpuNs(CLOCK_THREAD_CPUTIME_ID);
    started.running.erase(pthread_self());
  }
  start->ended->Signal();
  return nullptr;
}

// Takes one from a count of scripted starts; false when none is left.
bool TakeOne(std::atomic<unsigned>& scripted) {
  unsigned left = scripted.load();
  while (left > 0)
    if (scripted.compare_exchange_weak(left, left - 1)) return true;
  return false;
}

// Starts the thread detached: nobody joins it, its end is told by its Waitable.
int CreateDetachedThread(unsigned stackSize, ThreadStart* start) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (stackSize != 0)
    pthread_attr_setstacksize(&attributes, stackSize < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : stackSize);
  pthread_t thread;
  const int error = pthread_create(&thread, &attributes, RunThread, start);
  pthread_attr_destroy(&attributes);
  return error;
}

}  // namespace

extern "C" {

WINAPI_EXPORT uintptr_t _beginthreadex(void* security, unsigned stackSize,
                                       _beginthreadex_proc_type startAddress, void* argList,
                                       unsigned initFlag, unsigned* threadId) {
  if (!startAddress || (initFlag & CREATE_SUSPENDED)) {
    errno = EINVAL;
    return 0;
  }
  if (TakeOne(failingStarts)) {
    errno = EAGAIN;
    return 0;
  }
  auto ended = std::make_shared<winapi_sync::Waitable>(/*manualReset=*/true, /*signalled=*/false);
  auto start =
      std::make_unique<ThreadStart>(ThreadStart{startAddress, argList, winapi_thread::NewThreadId(), ended});
  const DWORD id = start->id;
  // The handle exists before the thread runs, so the thread may end and be waited for at once.
  HANDLE handle = winapi_sync::OpenHandle(ended);
  const int error = CreateDetachedThread(stackSize, start.get());
  if (error != 0) {
    winapi_sync::CloseOpenHandle(handle);
    errno = error;
    return 0;
  }
  start.release();  // now owned by the thread
  if (TakeOne(startsThatWaitForTheEnd)) ended->Wait(INFINITE);
  if (threadId) *threadId = id;
  return reinterpret_cast<uintptr_t>(handle);
}

WINAPI_EXPORT void winapi_fail_next_thread_starts(unsigned count) { failingStarts.store(count); }

WINAPI_EXPORT unsigned long long winapi_started_threads_cpu_ns(void) {
  StartedThreads& started = Started();
  std::lock_guard<std::mutex> lock(started.mutex);
  unsigned long long total = started.endedCpuNs;
  for (pthread_t thread : started.running) {
    clockid_t clock;
    if (pthread_getcpuclockid(thread, &clock) == 0) total += CpuNs(clock);
  }
  return total;
}

WINAPI_EXPORT void winapi_end_next_threads_before_start_returns(unsigned count) {
  startsThatWaitForTheEnd.store(count);
}

}  // extern "C"
