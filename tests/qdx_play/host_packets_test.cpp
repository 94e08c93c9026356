// The packets that qdx-play hands over, from a shared raw H.264 stream: whole, they are the
// file's bytes in order with times counted in frames; cut into chunks, every byte arrives once,
// in order, in pieces of the chunk size.
#include "host_packets.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace qdxplay {
namespace {

class HostPacketsTest : public ::testing::TestWithParam<size_t> {
 protected:
  void SetUp() override {
    const char* shared = std::getenv("QDX_SHARED_STREAMS");
    path_ = std::string(shared ? shared : "") + "/h264/BA_MW_D.264";
    std::ifstream in(path_, std::ios::binary);
    if (!shared || !in) GTEST_SKIP() << "shared streams not found";
    file_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string path_;
  std::vector<uint8_t> file_;
};

TEST_P(HostPacketsTest, HandsOverEveryByteInOrder) {
  const size_t chunk = GetParam();
  std::string error;
  std::unique_ptr<Demuxer> demuxer = Demuxer::Open(path_, &error);
  ASSERT_TRUE(demuxer) << error;
  HostPacketSource source(demuxer.get(), 0, chunk);
  EXPECT_EQ(source.timeBase().num, 1);
  EXPECT_EQ(source.timeBase().den, 25) << "raw streams count time in frames at 25 per second";

  std::vector<uint8_t> received;
  HostPacket packet;
  uint64_t count = 0;
  while (source.Next(&packet, &error)) {
    EXPECT_EQ(packet.index, count);
    EXPECT_EQ(packet.time, int64_t(count));
    const bool last = received.size() + packet.bytes.size() == file_.size();
    if (chunk) {
      EXPECT_EQ(packet.bytes.size() == chunk, !last || file_.size() % chunk == 0) << "only the last is short";
    } else if (count == 0) {
      EXPECT_TRUE(packet.keyFrame);
    }
    received.insert(received.end(), packet.bytes.begin(), packet.bytes.end());
    ++count;
  }
  EXPECT_TRUE(error.empty()) << error;
  EXPECT_EQ(received, file_);
  EXPECT_EQ(count, chunk ? (file_.size() + chunk - 1) / chunk : 100u);
}

INSTANTIATE_TEST_SUITE_P(Cuttings, HostPacketsTest, ::testing::Values(size_t(0), size_t(1000), size_t(4096)));

}  // namespace
}  // namespace qdxplay
