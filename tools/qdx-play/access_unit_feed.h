// The H.264 parser driven the way the decoder's input submission drives it: the host's
// bytes queued as packets on an input data stream, and the parser on that stream asked
// for access units after each packet until it has none.
//
// Threading: one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/amf/interfaces.h"
#include "qdx/ref_ptr.h"
#include "stream/amf_data_stream_amf.h"
#include "stream/avc_parser.h"

namespace qdxplay {

// Queues a copy of the bytes on the stream as one packet, a host's packet whose bytes the
// stream takes over. Empty input queues nothing (a packet of size 0 is the end of the
// stream for a decoder). False when the stream refuses the packet (2^31 bytes or more).
bool AppendCopy(amf::AMFDataStreamAMF* stream, const uint8_t* data, size_t size);

class AccessUnitFeed {
 public:
  // The parser allocates its buffers from the context.
  explicit AccessUnitFeed(amf::AMFContext* context);

  // AppendCopy on the feed's stream.
  bool Append(const uint8_t* data, size_t size) { return AppendCopy(stream_.Get(), data, size); }
  // Queues the decoder's end-of-stream marker 00 00 00 01 09 and tells the parser that the
  // stream ends there, as the decoder does.
  void AppendEndOfStream();
  // Asks the parser for units until it has none and gives each to onUnit; returns the
  // parser's last result (not AMF_OK).
  amf::AMF_RESULT Drain(const std::function<void(amf::AMFBuffer& unit)>& onUnit);

 private:
  qdx::AMFPtr<amf::AMFDataStreamAMF> stream_;
  AvcParser parser_;
};

}  // namespace qdxplay
