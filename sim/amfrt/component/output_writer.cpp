#include "component/output_writer.h"

#include "backend/picture_writer.h"
#include "control/live_objects.h"

namespace amfrt {

OutputWriter::OutputWriter(std::shared_ptr<OutputPool> pool, amf::AMF_SURFACE_FORMAT format)
    : pool_(std::move(pool)), format_(format), thread_([this] { Run(); }) {}

OutputWriter::~OutputWriter() { Close(); }

bool OutputWriter::Write(DecodedPicture picture, Surface* surface, uint64_t epoch,
                         std::chrono::steady_clock::time_point due) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closing_ || Stale(epoch)) {
    Discard(surface);
    return false;
  }
  jobs_.push_back(Job{std::move(picture), surface, epoch, due});
  wake_.notify_all();
  return true;
}

void OutputWriter::End(uint64_t epoch) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closing_ || Stale(epoch)) return;
  jobs_.push_back(Job{{}, nullptr, epoch, {}});
  wake_.notify_all();
}

amf::AMF_RESULT OutputWriter::Take(Surface** surface) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ready_.empty()) return endOfStream_ ? amf::AMF_EOF : amf::AMF_REPEAT;
  *surface = ready_.front();
  ready_.pop_front();
  return amf::AMF_OK;
}

void OutputWriter::Clear() {
  std::deque<Job> jobs;
  {
    std::lock_guard<std::mutex> lock(mutex_);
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
    wake_.notify_all();
  }
  thread_.join();
  Clear();
}

void OutputWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
    if (closing_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    if (!job.surface) {
      if (!Stale(job.epoch)) endOfStream_ = true;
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
    ready_.push_back(job.surface);
  }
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
