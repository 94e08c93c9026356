#include "component/output_writer.h"

#include "backend/picture_writer.h"
#include "control/live_objects.h"

namespace amfrt {
namespace {

// The longest a writer watches for the next job before it sleeps: a few times what a small
// picture takes to decode, far less than a large one does.
constexpr std::chrono::microseconds kWatchForJob(100);

// Until `arrivals` moves on from `seen` or `deadline` has come.
void WatchForArrival(const std::atomic<uint64_t>& arrivals, uint64_t seen,
                     std::chrono::steady_clock::time_point deadline) {
  constexpr int kChecksPerClockRead = 8;
  for (;;) {
    for (int i = 0; i < kChecksPerClockRead; ++i) {
      if (arrivals.load(std::memory_order_relaxed) != seen) return;
      std::this_thread::yield();
    }
    if (std::chrono::steady_clock::now() >= deadline) return;
  }
}

}  // namespace

OutputWriter::OutputWriter(std::shared_ptr<OutputPool> pool, amf::AMF_SURFACE_FORMAT format)
    : pool_(std::move(pool)), format_(format), thread_([this] { Run(); }) {}

OutputWriter::~OutputWriter() { Close(); }

bool OutputWriter::Write(DecodedPicture picture, Surface* surface, uint64_t epoch,
                         std::chrono::steady_clock::time_point due) {
  bool asleep;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closing_ || Stale(epoch)) {
      Discard(surface);
      return false;
    }
    jobs_.push_back(Job{std::move(picture), surface, epoch, due});
    arrivals_.fetch_add(1, std::memory_order_relaxed);
    asleep = asleep_;
  }
  // A writer that is watching sees the arrival by itself. One that sleeps is woken after the
  // lock is let go, so that it does not wake only to wait for the lock.
  if (asleep) wake_.notify_all();
  return true;
}

void OutputWriter::End(uint64_t epoch) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closing_ || Stale(epoch)) return;
  jobs_.push_back(Job{{}, nullptr, epoch, {}});
  arrivals_.fetch_add(1, std::memory_order_relaxed);
  wake_.notify_all();
}

amf::AMF_RESULT OutputWriter::Take(Surface** surface) {
  std::lock_guard<std::mutex> lock(readyMutex_);
  if (ready_.empty()) return endOfStream_ ? amf::AMF_EOF : amf::AMF_REPEAT;
  *surface = ready_.front();
  ready_.pop_front();
  return amf::AMF_OK;
}

void OutputWriter::Clear() {
  std::deque<Job> jobs;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::lock_guard<std::mutex> readyLock(readyMutex_);
    for (Surface* surface : ready_) Discard(surface);
    ready_.clear();
    for (const Job& job : jobs_)
      if (job.surface) Discard(job.surface);
    jobs.swap(jobs_);
    endOfStream_ = false;
    // A picture held back until its decoding time is dropped at once.
    wake_.notify_all();
  }
  // The pictures' samples are released here, without the lock.
}

void OutputWriter::Close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closing_) return;
    closing_ = true;
    arrivals_.fetch_add(1, std::memory_order_relaxed);
    wake_.notify_all();
  }
  thread_.join();
  Clear();
}

void OutputWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    AwaitJob(lock);
    if (closing_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    if (!job.surface) {
      if (!Stale(job.epoch)) {
        std::lock_guard<std::mutex> readyLock(readyMutex_);
        endOfStream_ = true;
      }
      continue;
    }
    lock.unlock();
    const bool stored = Store(job);
    job.picture = {};  // its samples are no longer needed
    lock.lock();
    // A picture is not out before its decoding time has passed.
    if (job.due > std::chrono::steady_clock::now())
      wake_.wait_until(lock, job.due, [&] { return closing_ || Stale(job.epoch); });
    if (!stored || closing_ || Stale(job.epoch)) {
      Discard(job.surface);
      continue;
    }
    CountPictureOutput();
    {
      std::lock_guard<std::mutex> readyLock(readyMutex_);
      ready_.push_back(job.surface);
    }
  }
}

void OutputWriter::AwaitJob(std::unique_lock<std::mutex>& lock) {
  if (closing_ || !jobs_.empty()) return;
  const std::chrono::steady_clock::time_point idleSince = std::chrono::steady_clock::now();
  if (lastIdle_ <= kWatchForJob) {
    const uint64_t seen = arrivals_.load(std::memory_order_relaxed);
    lock.unlock();
    WatchForArrival(arrivals_, seen, idleSince + kWatchForJob);
    lock.lock();
  }
  asleep_ = true;
  wake_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
  asleep_ = false;
  lastIdle_ = std::chrono::steady_clock::now() - idleSince;
}

bool OutputWriter::Store(const Job& job) const {
  const PictureView& view = job.picture.view;
  job.surface->SetPts(view.pts);
  return job.surface->Memory().Store(
      [&](const MappedPicture& target) { WritePicture(view, format_, target); });
}

bool OutputWriter::Stale(uint64_t epoch) const { return pool_->Epoch() != epoch; }

void OutputWriter::Discard(Surface* surface) const {
  pool_->Return(surface);
  CountStat(AMFRT_STAT_PICTURES_DISCARDED);
}

}  // namespace amfrt
