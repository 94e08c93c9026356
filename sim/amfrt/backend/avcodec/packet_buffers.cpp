#include "backend/avcodec/packet_buffers.h"

#include <cstring>

namespace amfrt {
namespace {

// The smallest buffers: a small picture's whole access unit fits, so most streams grow
// the pool only for their larger pictures.
constexpr size_t kSmallestBuffer = 4096;

size_t BufferSizeFor(size_t bytes) {
  size_t size = kSmallestBuffer;
  while (size < bytes) size *= 2;
  return size;
}

}  // namespace

PacketBuffers::~PacketBuffers() { av_buffer_pool_uninit(&pool_); }

bool PacketBuffers::Fill(AVPacket* packet, const uint8_t* data, size_t size) {
  const size_t needed = size + AV_INPUT_BUFFER_PADDING_SIZE;
  if (needed < size) return false;
  if (needed > bufferSize_) {
    av_buffer_pool_uninit(&pool_);  // buffers still out free themselves when given back
    bufferSize_ = 0;
    const size_t bufferSize = BufferSizeFor(needed);
    pool_ = av_buffer_pool_init(bufferSize, nullptr);
    if (!pool_) return false;
    bufferSize_ = bufferSize;
  }
  AVBufferRef* buffer = av_buffer_pool_get(pool_);
  if (!buffer) return false;
  if (size) std::memcpy(buffer->data, data, size);
  std::memset(buffer->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
  packet->buf = buffer;
  packet->data = buffer->data;
  packet->size = static_cast<int>(size);
  return true;
}

}  // namespace amfrt
