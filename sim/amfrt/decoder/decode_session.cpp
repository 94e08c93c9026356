/*
 * Decodes on a thread of its own between two queues. Submit copies compressed input into input_,
 * the thread sends it to the backend and writes the resulting pictures into surfaces of the output
 * pool, and Query takes those from ready_. Flush and destruction interrupt the pool, and work
 * begun under an epoch that is no longer the pool's is discarded. mutex_ guards the queues and
 * flags and is let go while the backend works.
 */
#include "decoder/decode_session.h"

#include "backend/picture_writer.h"
#include "control/live_objects.h"

namespace amfrt {

// Run may start before this constructor returns, so thread_ has to be declared after the members
// that Run uses: members are initialised in the order of their declaration.
DecodeSession::DecodeSession(qdx::AMFPtr<Context> context, std::unique_ptr<DecoderBackend> backend,
                             amf::AMF_SURFACE_FORMAT format, const Limits& limits)
    : pool_(std::make_shared<OutputPool>(std::move(context), limits.outputPoolSize)),
      backend_(std::move(backend)),
      format_(format),
      inputQueueSize_(static_cast<size_t>(limits.inputQueueSize)),
      decodeDelay_(limits.decodeDelayMs),
      backendEpoch_(pool_->Epoch()),
      thread_([this] { Run(); }) {}

DecodeSession::~DecodeSession() {
  std::deque<Surface*> undelivered;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    pool_->Interrupt();
    wake_.notify_all();
  }
  // Joined without mutex_, which Run must take again before it can return. ready_ is emptied after
  // this, since until then the thread could still add a surface.
  thread_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    undelivered = TakeReady();
  }
  DiscardReady(std::move(undelivered));
  pool_->Close();
}

amf::AMF_RESULT DecodeSession::Submit(const uint8_t* data, size_t size, amf::amf_pts pts) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (draining_) return amf::AMF_EOF;
  // Tested before the queue, so when both are full the caller hears of the missing surfaces, which
  // it can cure by releasing some.
  if (pool_->FreeSlots() == 0) return amf::AMF_DECODER_NO_FREE_SURFACES;
  // Counts waiting inputs only; the one being decoded has already left the queue.
  if (input_.size() >= inputQueueSize_) return amf::AMF_INPUT_FULL;
  input_.push_back(Input{std::vector<uint8_t>(data, data + size), pts});
  wake_.notify_all();
  return amf::AMF_OK;
}

amf::AMF_RESULT DecodeSession::Query(amf::AMFData** ppData) {
  Surface* surface = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The end is reported once ready_ is empty, so pictures finished before it are still
    // delivered.
    if (ready_.empty()) return endOfStream_ ? amf::AMF_EOF : amf::AMF_REPEAT;
    surface = ready_.front();
    ready_.pop_front();
  }
  *ppData = HandOut(surface);
  return amf::AMF_OK;
}

void DecodeSession::Drain() {
  std::lock_guard<std::mutex> lock(mutex_);
  draining_ = true;
  wake_.notify_all();
}

// Does not touch the backend, which belongs to the decoding thread: Run flushes it there when it
// finds that the epoch has changed.
void DecodeSession::Flush() {
  std::deque<Surface*> undelivered;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pool_->Interrupt();
    input_.clear();
    undelivered = TakeReady();
    draining_ = false;
    endOfStream_ = false;
    wake_.notify_all();
  }
  DiscardReady(std::move(undelivered));
}

bool DecodeSession::HasWork() const {
  return stopping_ || backendEpoch_ != pool_->Epoch() || !input_.empty() || (draining_ && !endOfStream_);
}

void DecodeSession::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return HasWork(); });
    if (stopping_) return;
    uint64_t epoch = pool_->Epoch();
    // Comes before the input queue is looked at, so that input submitted after a Flush never
    // reaches a backend that still holds the old stream.
    if (backendEpoch_ != epoch) {
      backendEpoch_ = epoch;
      lock.unlock();
      backend_->Flush();
    } else if (!input_.empty()) {
      Input input = std::move(input_.front());
      input_.pop_front();
      lock.unlock();
      DecodeInput(input, epoch);
    } else {
      lock.unlock();
      bool complete = DrainBackend(epoch);
      lock.lock();
      // A Flush during the drain has cleared the flags for a new stream, and setting this one then
      // would end that stream at once.
      if (complete && !Stale(epoch)) endOfStream_ = true;
      continue;
    }
    lock.lock();
  }
}

void DecodeSession::DecodeInput(const Input& input, uint64_t epoch) {
  if (!backend_->Send(input.bytes.data(), input.bytes.size(), input.pts)) CountStat(AMFRT_STAT_INPUT_REJECTED);
  EmitPictures(epoch);
}

bool DecodeSession::DrainBackend(uint64_t epoch) {
  backend_->SendEnd();
  return EmitPictures(epoch);
}

// False means that the rest of the pictures was given up as stale; a single picture lost to a
// failed allocation or write still counts as success.
bool DecodeSession::EmitPictures(uint64_t epoch) {
  PictureView picture;
  while (backend_->Receive(&picture)) {
    if (!DeliverPicture(picture, epoch)) return false;
  }
  return true;
}

bool DecodeSession::DeliverPicture(const PictureView& picture, uint64_t epoch) {
  if (decodeDelay_.count() > 0) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits on wake_ instead of sleeping, so a Flush or the destructor cuts the delay short; a
    // wake-up from Submit does not end it.
    if (wake_.wait_for(lock, decodeDelay_, [&] { return Stale(epoch); })) {
      CountStat(AMFRT_STAT_PICTURES_DISCARDED);
      return false;
    }
  }
  Surface* surface = nullptr;
  switch (pool_->Take(format_, picture.width, picture.height, epoch, &surface)) {
    case OutputPool::TakeStatus::Interrupted:
      CountStat(AMFRT_STAT_PICTURES_DISCARDED);
      return false;
    case OutputPool::TakeStatus::AllocationFailed:
      CountStat(AMFRT_STAT_PICTURES_DISCARDED);
      return true;
    case OutputPool::TakeStatus::Taken:
      break;
  }
  surface->SetPts(picture.pts);
  if (!surface->Memory().Store([&](const MappedPicture& target) { WritePicture(picture, format_, target); })) {
    pool_->Return(surface);
    CountStat(AMFRT_STAT_PICTURES_DISCARDED);
    return true;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // Looked at again because the surface was filled without mutex_. Without this, a picture from
  // before a Flush could turn up after it.
  if (Stale(epoch)) {
    lock.unlock();
    DiscardReady({surface});
    return false;
  }
  ready_.push_back(surface);
  CountStat(AMFRT_STAT_PICTURES_OUTPUT);
  return true;
}

// Call with mutex_ held, as it reads stopping_.
bool DecodeSession::Stale(uint64_t epoch) const { return stopping_ || pool_->Epoch() != epoch; }

std::deque<Surface*> DecodeSession::TakeReady() {
  std::deque<Surface*> surfaces;
  surfaces.swap(ready_);
  return surfaces;
}

void DecodeSession::DiscardReady(std::deque<Surface*> surfaces) {
  for (Surface* surface : surfaces) {
    pool_->Return(surface);
    CountStat(AMFRT_STAT_PICTURES_DISCARDED);
  }
}

}  // namespace amfrt
