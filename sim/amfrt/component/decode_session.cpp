#include "component/decode_session.h"

#include "control/live_objects.h"
#include "control/settings.h"
#include "platform/platform.h"

namespace amfrt {

DecodeSession::DecodeSession(qdx::AMFPtr<Context> context, std::unique_ptr<DecoderBackend> backend,
                             amf::AMF_SURFACE_FORMAT format, int width, int height, const Limits& limits)
    : pool_(std::make_shared<OutputPool>(std::move(context), limits.outputPoolSize)),
      backend_(std::move(backend)),
      format_(format),
      inputQueueSize_(static_cast<size_t>(limits.inputQueueSize)),
      decodeTime_(limits.decodeTimeUs),
      picturesInFlight_(static_cast<size_t>(limits.picturesInFlight)),
      decodingCpu_(limits.decodingCpu),
      writer_(pool_, format),
      backendEpoch_(pool_->Epoch()),
      thread_([this] { Run(); }) {
  // The decoding thread takes no surface before the first input, which comes after this.
  pool_->Prepare(format, width, height);
}

DecodeSession::~DecodeSession() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    pool_->Interrupt();
    wake_.notify_all();
  }
  thread_.join();
  writer_.Close();
  pool_->Close();
}

amf::AMF_RESULT DecodeSession::Submit(const uint8_t* data, size_t size, amf::amf_pts pts) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (draining_) return amf::AMF_EOF;
  if (pool_->FreeSlots() == 0) return amf::AMF_DECODER_NO_FREE_SURFACES;
  if (input_.size() >= inputQueueSize_) return amf::AMF_INPUT_FULL;
  std::vector<uint8_t> bytes;
  if (!spareBytes_.empty()) {
    bytes = std::move(spareBytes_.back());
    spareBytes_.pop_back();
  }
  bytes.assign(data, data + size);
  input_.push_back(Input{std::move(bytes), pts});
  wake_.notify_all();
  return amf::AMF_OK;
}

amf::AMF_RESULT DecodeSession::Query(amf::AMFData** ppData) {
  Surface* surface = nullptr;
  const amf::AMF_RESULT result = writer_.Take(&surface);
  if (result == amf::AMF_OK) *ppData = HandOut(surface);
  return result;
}

void DecodeSession::Drain() {
  std::lock_guard<std::mutex> lock(mutex_);
  draining_ = true;
  wake_.notify_all();
}

void DecodeSession::Flush() {
  std::lock_guard<std::mutex> lock(mutex_);
  pool_->Interrupt();
  input_.clear();
  // Under the lock, so that no picture decoded from input submitted after this call can
  // be dropped with the old ones.
  writer_.Clear();
  draining_ = false;
  drained_ = false;
  wake_.notify_all();
}

bool DecodeSession::HasWork(bool held) const {
  if (stopping_ || backendEpoch_ != pool_->Epoch()) return true;
  return !held && (!input_.empty() || (draining_ && !drained_));
}

void DecodeSession::WaitForWork(std::unique_lock<std::mutex>& lock) {
  // Ending the hold wakes no session, so a held thread looks again now and then. The hold
  // is read once per look: a thread that found work held back must not then see the hold
  // ended and wait for a wake-up that nothing sends.
  constexpr std::chrono::milliseconds kHeldLookAgain(1);
  for (;;) {
    const bool held = DecodingHeld();
    if (HasWork(held)) return;
    if (held) {
      wake_.wait_for(lock, kHeldLookAgain);
    } else {
      wake_.wait(lock);
    }
  }
}

void DecodeSession::Run() {
  if (decodingCpu_ >= 0) SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR{1} << decodingCpu_);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    WaitForWork(lock);
    if (stopping_) return;
    uint64_t epoch = pool_->Epoch();
    if (backendEpoch_ != epoch) {
      backendEpoch_ = epoch;
      inFlight_.clear();
      lock.unlock();
      backend_->Flush();
    } else if (!input_.empty()) {
      Input input = std::move(input_.front());
      input_.pop_front();
      lock.unlock();
      DecodeInput(input, epoch);
      lock.lock();
      // One buffer for each place of the queue and one being decoded is all a stream needs.
      if (spareBytes_.size() <= inputQueueSize_) spareBytes_.push_back(std::move(input.bytes));
      continue;
    } else {
      lock.unlock();
      bool complete = DrainBackend(epoch);
      lock.lock();
      if (complete && !Stale(epoch)) {
        drained_ = true;
        writer_.End(epoch);
      }
      continue;
    }
    lock.lock();
  }
}

void DecodeSession::DecodeInput(const Input& input, uint64_t epoch) {
  if (!backend_->Send(input.bytes.data(), input.bytes.size(), input.pts))
    CountStat(AMFRT_STAT_INPUT_REJECTED);
  EmitPictures(epoch);
}

bool DecodeSession::DrainBackend(uint64_t epoch) {
  backend_->SendEnd();
  return EmitPictures(epoch);
}

bool DecodeSession::EmitPictures(uint64_t epoch) {
  DecodedPicture picture;
  while (backend_->Receive(&picture)) {
    if (!DeliverPicture(std::move(picture), epoch)) return false;
  }
  return true;
}

bool DecodeSession::DeliverPicture(DecodedPicture picture, uint64_t epoch) {
  if (inFlight_.size() >= picturesInFlight_) {
    // The engine is full: this picture begins when the oldest under way is done.
    const std::chrono::steady_clock::time_point free = inFlight_.front();
    inFlight_.pop_front();
    // A flush or stop is seen at once also when the place is free already: it moves the
    // pool's epoch, which the pool's Take below answers.
    if (free > std::chrono::steady_clock::now()) {
      std::unique_lock<std::mutex> lock(mutex_);
      if (wake_.wait_until(lock, free, [&] { return Stale(epoch); })) {
        CountStat(AMFRT_STAT_PICTURES_DISCARDED);
        return false;
      }
    }
  }
  Surface* surface = nullptr;
  const PictureView& view = picture.view;
  switch (pool_->Take(format_, view.width, view.height, epoch, &surface)) {
    case OutputPool::TakeStatus::Interrupted:
      CountStat(AMFRT_STAT_PICTURES_DISCARDED);
      return false;
    case OutputPool::TakeStatus::AllocationFailed:
      CountStat(AMFRT_STAT_PICTURES_DISCARDED);
      return true;
    case OutputPool::TakeStatus::Taken:
      break;
  }
  // Decoding begins now that the picture has its surface; the writer holds it back until done.
  const std::chrono::steady_clock::time_point done = std::chrono::steady_clock::now() + decodeTime_;
  inFlight_.push_back(done);
  return writer_.Write(std::move(picture), surface, epoch, done);
}

bool DecodeSession::Stale(uint64_t epoch) const { return stopping_ || pool_->Epoch() != epoch; }

}  // namespace amfrt
