/*
 * Puts bytes into an input stream and takes access units out through the parser reading from it.
 * Drain follows each Append, and once more follows AppendEndOfStream to get what the marker
 * completes.
 */
#include "access_unit_feed.h"

#include <cstring>

namespace qdxplay {

namespace {

const uint8_t kEndOfStreamMarker[] = {0x00, 0x00, 0x00, 0x01, 0x09};

}  // namespace

bool AppendCopy(amf::AMFDataStreamAMF* stream, const uint8_t* data, size_t size) {
  if (size == 0) return true;
  if (size > UINT32_MAX) return false;
  MediaPacket packet{};
  packet.data = new uint8_t[size];
  std::memcpy(packet.data, data, size);
  packet.size = uint32_t(size);
  if (stream->AppendPacket(&packet) == amf::AMF_OK) return true;
  // The stream owns the array only after accepting the packet; a refused one is freed here.
  delete[] packet.data;
  return false;
}

// The stream is declared before the parser, so it exists first.
AccessUnitFeed::AccessUnitFeed(amf::AMFContext* context)
    : stream_(new amf::AMFDataStreamAMF()), parser_(stream_.Get(), context) {}

void AccessUnitFeed::AppendEndOfStream() {
  Append(kEndOfStreamMarker, sizeof kEndOfStreamMarker);
  parser_.EndOfStream();
}

amf::AMF_RESULT AccessUnitFeed::Drain(const std::function<void(amf::AMFBuffer& unit)>& onUnit) {
  for (;;) {
    qdx::AMFPtr<amf::AMFData> data;
    const amf::AMF_RESULT result = parser_.QueryOutput(data.ReleaseAndGetAddressOf());
    if (result != amf::AMF_OK) return result;
    if (auto buffer = qdx::QueryAmfInterface<amf::AMFBuffer>(data.Get())) onUnit(*buffer);
  }
}

}  // namespace qdxplay
