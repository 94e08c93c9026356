#include "backend/avcodec/frame_loans.h"

#include <algorithm>

#include "backend/avcodec/frame_copy.h"

namespace amfrt {

struct FrameLoans::Shared {
  std::mutex mutex;
  std::condition_variable returned;
};

struct FrameLoans::Loan {
  AVFrame* frame = av_frame_alloc();
  bool lent = true;
  bool copy = false;  // `frame` holds a copy in memory of its own, kept for the next copies
  ~Loan() { av_frame_free(&frame); }
};

// What a picture holds its samples by. Its end tells the decoding thread that the writer is
// done; the frame itself goes back to libavcodec there, unless the loans are gone already.
struct FrameLoans::Holder {
  Holder(std::shared_ptr<Shared> shared, std::shared_ptr<Loan> loan)
      : shared(std::move(shared)), loan(std::move(loan)) {}
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  ~Holder() {
    std::lock_guard<std::mutex> lock(shared->mutex);
    loan->lent = false;
    // Let go under the lock, so that the decoding thread, which frees a returned frame
    // under it, always holds the last reference.
    loan.reset();
    shared->returned.notify_all();
  }

  const std::shared_ptr<Shared> shared;
  std::shared_ptr<Loan> loan;
};

FrameLoans::FrameLoans() : shared_(std::make_shared<Shared>()) {}

namespace {

size_t FrameBytes(int width, int height, int bytesPerSample) {
  return size_t(std::max(width, 1)) * size_t(std::max(height, 1)) * 3 / 2 * size_t(bytesPerSample);
}

bool LentAsCopy(int width, int height, int bytesPerSample) {
  return FrameBytes(width, height, bytesPerSample) <= FrameLoans::kCopiedBytes;
}

}  // namespace

size_t FrameLoans::FramesKept(int width, int height, int bytesPerSample) {
  return LentAsCopy(width, height, bytesPerSample) ? kFramesKeptAsCopies : kFramesKeptAsDecoded;
}

FrameLoans::~FrameLoans() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  loans_.clear();  // frames still lent are freed by their holders
}

std::shared_ptr<const AVFrame> FrameLoans::Lend(AVFrame* frame) {
  std::shared_ptr<Loan> loan;
  if (!spare_.empty()) {
    loan = std::move(spare_.back());
    spare_.pop_back();
    loan->lent = true;
  } else {
    loan = std::make_shared<Loan>();
    if (!loan->frame) return nullptr;
  }
  const int bytesPerSample = BytesPerSample(frame->format);
  if (LentAsCopy(frame->width, frame->height, bytesPerSample)) {
    loan->copy = CopyFrameSamples(*frame, loan->frame);
    if (!loan->copy) return nullptr;
    av_frame_unref(frame);
  } else {
    if (loan->copy) av_frame_unref(loan->frame);
    loan->copy = false;
    av_frame_move_ref(loan->frame, frame);
  }
  const AVFrame* lentFrame = loan->frame;
  framesKept_ = FramesKept(lentFrame->width, lentFrame->height, bytesPerSample);
  auto holder = std::make_shared<Holder>(shared_, loan);
  loans_.push_back(std::move(loan));
  return std::shared_ptr<const AVFrame>(std::move(holder), lentFrame);
}

void FrameLoans::ReturnOlderFrames() {
  // Most calls have nothing to give back; the lock, whose line the writer takes at every
  // picture it is done with, is taken only when there is.
  if (loans_.size() <= framesKept_) return;
  std::unique_lock<std::mutex> lock(shared_->mutex);
  while (loans_.size() > framesKept_) {
    shared_->returned.wait(lock, [this] { return !loans_.front()->lent; });
    // The last reference: the frame goes back to libavcodec here, and the loan waits for the
    // next frame.
    std::shared_ptr<Loan> loan = std::move(loans_.front());
    loans_.pop_front();
    if (!loan->copy) av_frame_unref(loan->frame);
    spare_.push_back(std::move(loan));
  }
}

}  // namespace amfrt
