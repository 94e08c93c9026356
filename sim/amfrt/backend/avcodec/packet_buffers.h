// The buffers that input packets hand their bytes to libavcodec in, taken from a pool and
// given back to it when libavcodec lets go of the packet, so that decoding a stream costs
// no allocation of packet memory per packet once the pool holds buffers as large as its
// largest packet. A larger packet makes a pool of larger buffers; the old pool goes once
// its last buffer is back.
//
// Threading: one thread at a time (the decoding thread); the buffers may be let go of on
// any thread.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
}

namespace amfrt {

class PacketBuffers {
 public:
  PacketBuffers() = default;
  ~PacketBuffers();
  PacketBuffers(const PacketBuffers&) = delete;
  PacketBuffers& operator=(const PacketBuffers&) = delete;

  // Gives the empty `packet` a buffer holding the `size` bytes at `data`, followed by the
  // zeroed padding that libavcodec reads beyond a packet's end. False when out of memory.
  bool Fill(AVPacket* packet, const uint8_t* data, size_t size);

 private:
  AVBufferPool* pool_ = nullptr;
  size_t bufferSize_ = 0;
};

}  // namespace amfrt
