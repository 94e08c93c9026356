/*
 * Drives one plug-in decoder through the function table in its descriptor. Create obtains the
 * handle and the destructor gives it back, so a session stands for exactly one live decoder.
 * Between them, packets go in through Feed, frames come out through NextFrame, and EndOfStream or
 * Reset ends or restarts the flow.
 */
#include "decoder_session.h"

#include <cstring>

#include "side_data_tag.h"

namespace qdxplay {

std::unique_ptr<DecoderSession> DecoderSession::Create(const DecoderDescriptor& descriptor,
                                                       const HostStreamRecords& records,
                                                       uint32_t* errorCode) {
  const CodecConfigSet config = records.ConfigSet();
  *errorCode = 0;
  CAMFDecoder* handle = descriptor.Create(&records.description, &config, nullptr, nullptr, errorCode);
  if (!handle) return nullptr;
  // Only an H.264 stream sets takesBytes, which lets Feed give its buffer away.
  return std::unique_ptr<DecoderSession>(
      new DecoderSession(descriptor, handle, records.description.fourcc == kFourccH264));
}

DecoderSession::DecoderSession(const DecoderDescriptor& descriptor, CAMFDecoder* handle, bool takesBytes)
    : descriptor_(descriptor), handle_(handle), takesBytes_(takesBytes) {}

DecoderSession::~DecoderSession() { descriptor_.Destroy(handle_); }

// Hands over a private copy of the packet. It is freed on return, except for H.264 when the
// plug-in has nulled packet.data.
bool DecoderSession::Feed(const HostPacket& hostPacket) {
  // Array storage that the plug-in's array deallocation can free once it has taken it over.
  auto bytes = std::make_unique<uint8_t[]>(hostPacket.bytes.size());
  std::memcpy(bytes.get(), hostPacket.bytes.data(), hostPacket.bytes.size());
  PacketIndexSideData sideData(hostPacket.index);
  MediaPacket packet{};
  packet.pts = hostPacket.time;
  packet.data = bytes.get();
  packet.size = uint32_t(hostPacket.bytes.size());
  packet.sideData = sideData.list();
  const int32_t result = descriptor_.PutData(handle_, &packet);
  // The plug-in nulls the record's pointer when it takes the bytes; otherwise they are still ours.
  if (takesBytes_ && !packet.data) bytes.release();
  return result == 0;
}

bool DecoderSession::EndOfStream() {
  // A zeroed packet, with null data and size 0, marks the end.
  MediaPacket end{};
  return descriptor_.PutData(handle_, &end) == 0;
}

const DecodedFrame* DecoderSession::NextFrame() { return descriptor_.GetFrame(handle_); }

void DecoderSession::Reset() { descriptor_.Reset(handle_); }

uint32_t DecoderSession::LastError() const {
  uint32_t code = 0;
  descriptor_.LastError(handle_, &code);
  return code;
}

}  // namespace qdxplay
