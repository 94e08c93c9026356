#include "copy_engine.h"

#include <time.h>

#include <exception>

#include "winapi_d3d_control.h"

namespace winapi_d3d {
namespace {

// What tests hold and observe of every device's engine (winapi_d3d_control.h).
struct EnginesControl {
  std::mutex mutex;
  std::condition_variable released;
  std::atomic<bool> held{false};  // set under the mutex, for the waits on `released`
  std::atomic<unsigned> unfinished{0};
  std::atomic<unsigned long long> cpuNs{0};
};

// Never destroyed: engines of devices that outlive main() may still use it at exit.
EnginesControl& Control() {
  static EnginesControl* const control = new EnginesControl;
  return *control;
}

// Returns when copies are not held or `stopping` is set; whoever sets it calls
// WakeHeldEngines after.
void PassHold(const std::atomic<bool>& stopping) {
  EnginesControl& control = Control();
  std::unique_lock<std::mutex> lock(control.mutex);
  control.released.wait(lock, [&] { return !control.held || stopping.load(); });
}

// Copies of up to this many bytes take a few microseconds, less than handing them to the
// engine's thread and waking it would cost the caller.
constexpr size_t kBytesMadeAtOnce = 128 * 1024;

// The bytes a copy moves: none for a whole copy, which shares the source's memory.
size_t CopiedBytes(const CopyJob& job) {
  if (job.destination->IsWholeCopy(*job.source, job.from, job.x, job.y)) return 0;
  const PixelImage& image = *job.source;
  const size_t rows = job.from.Height() + (image.layout().chroma420 ? job.from.Height() / 2 : 0);
  return image.RowBytes(job.from.Width()) * rows;
}

void WakeHeldEngines() {
  EnginesControl& control = Control();
  std::lock_guard<std::mutex> lock(control.mutex);
  control.released.notify_all();
}

unsigned long long ThreadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<unsigned long long>(now.tv_sec) * 1000000000ull +
         static_cast<unsigned long long>(now.tv_nsec);
}

}  // namespace

CopyEngine::~CopyEngine() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  WakeHeldEngines();
  if (thread_.joinable()) thread_.join();
}

CopyEngine::Ticket CopyEngine::Submit(CopyJob job) {
  std::unique_lock<std::mutex> lock(mutex_);
  const Ticket ticket = ++submitted_;
  ++Control().unfinished;
  // A small copy with no copy before it still to make is made here and now, which nobody can
  // tell from a fast engine; held copies are all queued.
  if (doneThrough_ + 1 == ticket && CopiedBytes(job) <= kBytesMadeAtOnce && !Control().held.load()) {
    MakeInTurn(ticket, job, lock, nullptr);
    return ticket;
  }
  try {
    if (!thread_.joinable()) thread_ = std::thread(&CopyEngine::Run, this);
    queue_.push_back(Queued{ticket, job});
  } catch (const std::exception&) {  // no memory for the queue, or no thread
    MakeInTurn(ticket, job, lock, nullptr);
    return ticket;
  }
  lock.unlock();
  queued_.notify_one();
  return ticket;
}

bool CopyEngine::IsDone(Ticket ticket) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return doneThrough_ >= ticket;
}

void CopyEngine::WaitFor(Ticket ticket) const {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return doneThrough_ >= ticket; });
}

void CopyEngine::MakeInTurn(Ticket ticket, const CopyJob& job, std::unique_lock<std::mutex>& lock,
                            unsigned long long* engineCpuNs) {
  done_.wait(lock, [&] { return doneThrough_ + 1 == ticket; });
  lock.unlock();
  // A destination that cannot have memory of its own keeps what it held: Direct3D's copies
  // report nothing to their caller.
  job.destination->CopyRegion(*job.source, job.from, job.x, job.y);
  if (engineCpuNs) {  // counted before the copy is seen done, so that it is counted then
    const unsigned long long now = ThreadCpuNs();
    Control().cpuNs += now - *engineCpuNs;
    *engineCpuNs = now;
  }
  lock.lock();
  --Control().unfinished;
  doneThrough_ = ticket;
  done_.notify_all();
}

void CopyEngine::Run() {
  unsigned long long cpuNs = ThreadCpuNs();  // the thread's time until now is not the copies'
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [&] { return stopping_.load() || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and every copy is made
    const Queued next = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    PassHold(stopping_);
    lock.lock();
    MakeInTurn(next.ticket, next.job, lock, &cpuNs);
  }
}

}  // namespace winapi_d3d

extern "C" WINAPI_EXPORT void winapi_d3d_hold_copies(BOOL hold) {
  using namespace winapi_d3d;
  EnginesControl& control = Control();
  {
    std::lock_guard<std::mutex> lock(control.mutex);
    control.held = hold != FALSE;
  }
  control.released.notify_all();
}

extern "C" WINAPI_EXPORT unsigned winapi_d3d_unfinished_copies(void) {
  return winapi_d3d::Control().unfinished.load();
}

extern "C" WINAPI_EXPORT unsigned long long winapi_d3d_copy_engine_cpu_ns(void) {
  return winapi_d3d::Control().cpuNs.load();
}
