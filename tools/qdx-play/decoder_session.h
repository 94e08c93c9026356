// One decoder instance of the plug-in, driven through a catalogue record's entry points as a
// host drives it, with the host's side of the ownership rules: an H.264 packet's bytes are
// handed over (the plug-in frees them), other packets' bytes and every side-data list stay
// the host's.
#pragma once

#include <cstdint>
#include <memory>

#include "host_packets.h"
#include "records/records.h"
#include "stream_description.h"

namespace qdxplay {

class DecoderSession {
 public:
  // Null when the plug-in refuses the stream; `errorCode` then holds the code it gave.
  static std::unique_ptr<DecoderSession> Create(const DecoderDescriptor& descriptor,
                                                const HostStreamRecords& records, uint32_t* errorCode);
  ~DecoderSession();
  DecoderSession(const DecoderSession&) = delete;
  DecoderSession& operator=(const DecoderSession&) = delete;

  // PutData with the packet's bytes, time and side data; false when the plug-in turns it away.
  bool Feed(const HostPacket& packet);
  // PutData with an empty packet: the decoder drains, and every frame is queued on return.
  bool EndOfStream();
  // GetFrame: the next frame, or null when none is queued.
  const DecodedFrame* NextFrame();
  void Reset();
  uint32_t LastError() const;

 private:
  DecoderSession(const DecoderDescriptor& descriptor, CAMFDecoder* handle, bool takesBytes);

  const DecoderDescriptor& descriptor_;
  CAMFDecoder* handle_;
  bool takesBytes_;  // H.264: the plug-in takes over each packet's bytes
};

}  // namespace qdxplay
