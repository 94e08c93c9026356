// One initialised run of a decoder component, from Init to Terminate: the bounded input
// queue, the decoding thread that feeds the backend, the output pool, and the writer stage
// (output_writer.h) that stores the decoded pictures and queues them for QueryOutput in
// display order.
//
// Threading: Submit, Query, Drain and Flush are safe from any thread. The decoding thread
// is the only user of the backend; the destructor stops and joins it, then the writer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "backend/backend.h"
#include "component/output_pool.h"
#include "component/output_writer.h"

namespace amfrt {

class DecodeSession {
 public:
  struct Limits {
    int inputQueueSize;
    int outputPoolSize;
    int decodeTimeUs;      // see amfrt_set_decode_time_us
    int picturesInFlight;  // see amfrt_set_pictures_in_flight
    int decodingCpu;       // see amfrt_set_decoding_cpu
  };

  // Sets the output pool up for pictures of `width` x `height`.
  DecodeSession(qdx::AMFPtr<Context> context, std::unique_ptr<DecoderBackend> backend,
                amf::AMF_SURFACE_FORMAT format, int width, int height, const Limits& limits);
  ~DecodeSession();
  DecodeSession(const DecodeSession&) = delete;
  DecodeSession& operator=(const DecodeSession&) = delete;

  // AMF_OK once queued; AMF_EOF after Drain; AMF_DECODER_NO_FREE_SURFACES while every output
  // surface is waiting for QueryOutput or held by the consumer; AMF_INPUT_FULL while the
  // queue is full. The bytes are copied.
  amf::AMF_RESULT Submit(const uint8_t* data, size_t size, amf::amf_pts pts);
  // AMF_OK with the oldest decoded surface (one reference for the caller), else AMF_EOF once
  // a drain has delivered everything, else AMF_REPEAT.
  amf::AMF_RESULT Query(amf::AMFData** ppData);
  void Drain();
  // Drops queued input and undelivered pictures; decoding starts afresh with the next input.
  void Flush();

 private:
  struct Input {
    std::vector<uint8_t> bytes;
    amf::amf_pts pts;
  };

  void Run();
  // Under the lock. Input and drains wait while `held` (the control's hold, as read once).
  bool HasWork(bool held) const;
  void WaitForWork(std::unique_lock<std::mutex>& lock);
  // These run on the decoding thread without the lock. The ones with a result give false
  // when a flush or stop made the rest of their work stale.
  void DecodeInput(const Input& input, uint64_t epoch);
  bool DrainBackend(uint64_t epoch);
  bool EmitPictures(uint64_t epoch);
  bool DeliverPicture(DecodedPicture picture, uint64_t epoch);
  // Under the lock.
  bool Stale(uint64_t epoch) const;

  const std::shared_ptr<OutputPool> pool_;
  const std::unique_ptr<DecoderBackend> backend_;
  const amf::AMF_SURFACE_FORMAT format_;
  const size_t inputQueueSize_;
  const std::chrono::microseconds decodeTime_;
  const size_t picturesInFlight_;
  const int decodingCpu_;
  OutputWriter writer_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Input> input_;
  // The byte buffers of decoded inputs, kept for the next submissions so that a stream's
  // input costs no allocation once its buffers have grown to its largest access units.
  std::vector<std::vector<uint8_t>> spareBytes_;
  bool draining_ = false;
  bool drained_ = false;  // the backend gave its last picture of the drain to the writer
  bool stopping_ = false;
  uint64_t backendEpoch_ = 0;  // the pool epoch that the backend was last flushed for
  // When the pictures under way will be decoded, oldest first; the decoding thread's own.
  std::deque<std::chrono::steady_clock::time_point> inFlight_;

  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace amfrt
