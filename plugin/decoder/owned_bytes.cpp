/*
 * Turns a borrowed blob into a padded heap copy, which the stream owns once it accepts the packet.
 */
#include "decoder/owned_bytes.h"

#include <cstring>

uint8_t* CopyToNewBuffer(const uint8_t* source, int32_t size) {
  const int32_t length = size > 0 ? size : 0;
  auto* buffer = new uint8_t[size_t(length) + kBufferPadding];
  // With a length of 0 source is never read, so it may be null.
  if (length > 0) std::memcpy(buffer, source, size_t(length));
  return buffer;
}

void AppendCopyToStream(amf::AMFDataStreamAMF* stream, const uint8_t* source, int32_t size) {
  MediaPacket packet{};
  packet.data = CopyToNewBuffer(source, size);
  packet.size = uint32_t(size > 0 ? size : 0);
  // A refused packet keeps its bytes; they are ours to free.
  if (stream->AppendPacket(&packet) != amf::AMF_OK) delete[] packet.data;
}
