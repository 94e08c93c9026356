// libavcodec's frames as the writer stage borrows them, given back to libavcodec on the
// decoding thread, in the order they were decoded, at points fixed by the decoding alone.
// Small frames are lent as copies (frame_copy.h), and libavcodec has their buffers back at
// once: for them, the loans below hold the copies' memory, for the next copies.
//
// libavcodec leaves parts of a damaged picture unwritten: what shows there is what the
// buffer held before, that is, which picture its pool last gave that buffer to. The pool
// hands out the buffer given back last. If the writer freed each frame when it was done
// with it, buffers would come back whenever that happened, and the same stream would decode
// differently from run to run. So the writer only says that it is done; a frame goes back
// to libavcodec before the decoding thread's next call into it once more newer frames are
// out than FramesKept gives for their size, after waiting for the writer if need be. Every buffer then comes
// back at the same point of the decoding on every run, as with a decoder whose frames are
// used and freed on one thread. (libavcodec's frame threads give buffers back at times of
// their own: with more than one decoding thread, damaged streams may still vary.)
//
// The writer's word that it is done goes through a mutex, which ThreadSanitizer sees, so
// the writer's reads of the samples visibly happen before libavcodec reuses or frees their
// buffers; libavutil's reference counts are outside its view.
//
// Threading: Lend and ReturnOlderFrames on the decoding thread only; what Lend returns may
// be released on any thread, also after this object is gone.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace amfrt {

class FrameLoans {
 public:
  // Frames lent and not given back at each call into libavcodec. The writer stores one
  // picture while the decoder makes the next, so it rarely lags more than a frame.
  // - Frames lent as copies hold memory of the loans' own. Small pictures come faster than
  //   a busy machine gives the writer its turns, so many are kept as slack: with three
  //   kept, the decoding thread waited for the writer at one 176x144 picture in twenty.
  // - Frames lent as decoded hold buffers of libavcodec's pool, and each one held is one
  //   more buffer that the pool cycles through: libavcodec then writes every picture into
  //   memory it last wrote longer ago, which has left the caches (at 1920x1080 with five
  //   kept, libavcodec took a quarter longer a picture than alone). So only the newest is
  //   kept; a picture this large takes longer to decode than to store, so the writer is
  //   usually done with the one before it when the decoder wants it back.
  static constexpr size_t kFramesKeptAsCopies = 16;
  static constexpr size_t kFramesKeptAsDecoded = 1;
  // For frames of `width` x `height` samples of `bytesPerSample` (4:2:0).
  static size_t FramesKept(int width, int height, int bytesPerSample);
  // Frames of at most this many bytes are lent as copies. Measured on the plug-in's bench
  // (a 15-processor guest, 1 MB of cache per processor): faster at 176x144 and 854x480,
  // the same at 352x288 and 640x360, slower at 1280x720, where the copy costs more than it
  // saves; larger frames are lent as decoded.
  static constexpr size_t kCopiedBytes = size_t{1} << 20;

  FrameLoans();
  ~FrameLoans();
  FrameLoans(const FrameLoans&) = delete;
  FrameLoans& operator=(const FrameLoans&) = delete;

  // Takes over the frame's references and lends the frame out: the samples stay valid for
  // as long as the returned holder lives.
  std::shared_ptr<const AVFrame> Lend(AVFrame* frame);
  // Before a call into libavcodec: gives back every frame but the kept newest ones, oldest
  // first, waiting until the writer is done with each.
  void ReturnOlderFrames();

 private:
  struct Loan;
  struct Shared;
  struct Holder;

  const std::shared_ptr<Shared> shared_;
  // The decoding thread's own, like the members below: holders change only their loan.
  std::deque<std::shared_ptr<Loan>> loans_;   // oldest first
  size_t framesKept_ = kFramesKeptAsDecoded;  // for the newest frame lent
  // Loans given back, each with its emptied frame, for the next frames to be lent in.
  std::vector<std::shared_ptr<Loan>> spare_;
};

}  // namespace amfrt
