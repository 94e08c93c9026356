// The pooled packet memory of the libavcodec backend: every packet holds exactly its bytes
// followed by zeroed padding, also across the growth of the pool, and packets still held
// when the pool grows stay valid until they are let go of.
#include "backend/avcodec/packet_buffers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace amfrt_test {
namespace {

struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

TEST(PacketBuffersTest, EachPacketHoldsItsBytesAndZeroPaddingWhileThePoolGrows) {
  // Sizes that fit the first buffers, reach their end exactly with the padding, pass it by
  // one byte, grow the pool twice, and come back to small ones from the grown pool.
  const std::vector<size_t> sizes = {
      0, 17, 4096 - AV_INPUT_BUFFER_PADDING_SIZE, 4097 - AV_INPUT_BUFFER_PADDING_SIZE, 100000, 3, 4000};
  amfrt::PacketBuffers buffers;
  std::vector<Packet> held;  // all kept, so that older pools still have buffers out
  std::vector<std::vector<uint8_t>> expected;
  for (size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE(sizes[i]);
    expected.push_back(Pattern(sizes[i], static_cast<uint8_t>(i)));
    Packet packet(av_packet_alloc());
    ASSERT_TRUE(packet);
    ASSERT_TRUE(buffers.Fill(packet.get(), expected.back().data(), expected.back().size()));
    ASSERT_NE(packet->buf, nullptr);
    ASSERT_GE(packet->buf->size, sizes[i] + AV_INPUT_BUFFER_PADDING_SIZE);
    // Dirty the padding of a buffer that goes back, so that a reused buffer must be cleared.
    if (i == 1) std::fill(packet->data, packet->buf->data + packet->buf->size, 0xAB);
    if (i == 1) continue;  // given back at once
    held.push_back(std::move(packet));
  }
  size_t next = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (i == 1) continue;
    SCOPED_TRACE(sizes[i]);
    const AVPacket& packet = *held[next++];
    ASSERT_EQ(size_t(packet.size), sizes[i]);
    EXPECT_TRUE(std::equal(expected[i].begin(), expected[i].end(), packet.data));
    const std::vector<uint8_t> padding(packet.data + packet.size,
                                       packet.data + packet.size + AV_INPUT_BUFFER_PADDING_SIZE);
    EXPECT_EQ(padding, std::vector<uint8_t>(AV_INPUT_BUFFER_PADDING_SIZE, 0));
  }
}

TEST(PacketBuffersTest, PacketsOutliveTheBuffersObject) {
  Packet packet(av_packet_alloc());
  ASSERT_TRUE(packet);
  const std::vector<uint8_t> bytes = Pattern(300, 5);
  {
    amfrt::PacketBuffers buffers;
    ASSERT_TRUE(buffers.Fill(packet.get(), bytes.data(), bytes.size()));
  }
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), packet->data));
}

}  // namespace
}  // namespace amfrt_test
