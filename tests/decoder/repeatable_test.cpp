// A stream decodes to the same frames on every run, through the instance with the runtime's
// libavcodec backend, however the host and the runtime keep pace: libavcodec leaves parts of
// damaged pictures unwritten, and what shows there must not depend on when the runtime's
// writer was done with earlier pictures. Under ThreadSanitizer (label "concurrency") these
// runs also check that the writer's reads of a picture happen before libavcodec frees its
// buffers, as it does when the picture size changes.
#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "decoder_fixture.h"
#include "stream_records.h"
#include "tests/amfrt/stream_sources.h"
#include "tests/amfrt/surface_reader.h"

namespace decoder_test {
namespace {

// One way of running the same decoding.
struct Pace {
  const char* name;
  HostDevice device;
  int decodeDelayMs;   // the runtime's decoding thread waits this long per picture
  int outputSurfaces;  // the runtime's output pool
  int hostPauseMs;     // the host waits this long after each packet before it takes frames
};

const Pace kPaces[] = {
    {"Direct3D 11, host keeps up", HostDevice::kD3D11, 0, 16, 0},
    {"Direct3D 9, host keeps up", HostDevice::kD3D9, 0, 16, 0},
    {"slow decoder", HostDevice::kD3D11, 2, 16, 0},
    {"slow host, few surfaces", HostDevice::kD3D11, 0, 2, 3},
    {"Direct3D 11, host keeps up, again", HostDevice::kD3D11, 0, 16, 0},
};

// The packets of a generated MPEG-2 stream with two bits flipped in every picture but the
// first, at places fixed by the packet's index, past its first bytes (the headers).
std::vector<amfrt_test::Packet> DamagedMpeg2() {
  std::vector<amfrt_test::Packet> packets =
      amfrt_test::DemuxedPackets(amfrt_test::GeneratedStreamsFolder() + "/mpeg2_seek.m2v");
  for (size_t i = 1; i < packets.size(); ++i) {
    std::vector<uint8_t>& bytes = packets[i].bytes;
    if (bytes.size() < 64) continue;
    for (size_t flip = 0; flip < 2; ++flip) {
      const size_t offset = 32 + (i * 7919 + flip * 104729) % (bytes.size() - 32);
      bytes[offset] ^= uint8_t(1u << ((i + flip) % 8));
    }
  }
  return packets;
}

// A raw H.264 stream in pieces of 4096 bytes, cut anywhere, as a host may hand it over.
std::vector<amfrt_test::Packet> H264Pieces(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<amfrt_test::Packet> pieces;
  for (size_t offset = 0; offset < bytes.size(); offset += 4096) {
    const auto begin = bytes.begin() + long(offset);
    pieces.push_back(
        {std::vector<uint8_t>(begin, begin + long(std::min<size_t>(4096, bytes.size() - offset))), 0});
  }
  return pieces;
}

class RepeatableTest : public DecoderTest {
 protected:
  void SetUp() override {
    DecoderTest::SetUp();
    if (amfrt_backend_available(AMFRT_BACKEND_AVCODEC) != 1) GTEST_SKIP() << "no libavcodec backend";
  }

  // The MD5 of every frame's pixels, in delivery order.
  std::vector<std::string> Decode(const StreamDescription& desc,
                                  const std::vector<amfrt_test::Packet>& packets, const Pace& pace) {
    amfrt_reset();
    EXPECT_EQ(amfrt_set_backend(AMFRT_BACKEND_AVCODEC), 0);
    amfrt_set_decode_delay_ms(pace.decodeDelayMs);
    amfrt_set_output_pool_size(pace.outputSurfaces);
    Machine machine;
    machine.device = pace.device;
    UseMachine(machine);

    std::vector<std::string> md5s;
    const auto take = [&](CAMFDecoder* decoder) {
      while (const DecodedFrame* frame = decoder->GetFrame()) {
        md5s.push_back(amfrt_test::Md5Hex(Snapshot(*frame, true).picture.bytes));
      }
    };
    DecoderPtr decoder = NewReadyDecoder(desc);
    for (size_t i = 0; i < packets.size(); ++i) {
      Packet packet(packets[i].bytes, int64_t(i));
      EXPECT_EQ(decoder->PutData(packet.get()), 0) << "packet " << i;
      std::this_thread::sleep_for(std::chrono::milliseconds(pace.hostPauseMs));
      take(decoder.get());
    }
    EXPECT_EQ(decoder->PutData(nullptr), 0);
    take(decoder.get());
    return md5s;
  }

  // Decodes at the first pace, then twice at each of the others, and compares.
  void ExpectTheSameFramesAtEveryPace(const StreamDescription& desc,
                                      const std::vector<amfrt_test::Packet>& packets, size_t leastFrames) {
    const std::vector<std::string> first = Decode(desc, packets, kPaces[0]);
    ASSERT_GE(first.size(), leastFrames) << "too little to compare";
    for (const Pace& pace : kPaces) {
      for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(Decode(desc, packets, pace), first) << pace.name << ", run " << run;
      }
    }
  }

  // The MD5s of the frames taken after a Reset that comes once `resetAt` packets are in,
  // `pauseMs` later; decoding goes on from packet `resetAt`. How far the component got before
  // the Reset depends on the pause and on the runtime's pace.
  std::vector<std::string> DecodeAfterReset(const StreamDescription& desc,
                                            const std::vector<amfrt_test::Packet>& packets, size_t resetAt,
                                            int pauseMs, int decodeDelayMs) {
    amfrt_reset();
    EXPECT_EQ(amfrt_set_backend(AMFRT_BACKEND_AVCODEC), 0);
    amfrt_set_decode_delay_ms(decodeDelayMs);
    DecoderPtr decoder = NewReadyDecoder(desc);
    for (size_t i = 0; i < resetAt; ++i) {
      Packet packet(packets[i].bytes, int64_t(i));
      EXPECT_EQ(decoder->PutData(packet.get()), 0) << "packet " << i;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    decoder->Reset();
    std::vector<std::string> md5s;
    const auto take = [&] {
      while (const DecodedFrame* frame = decoder->GetFrame()) {
        md5s.push_back(amfrt_test::Md5Hex(Snapshot(*frame, true).picture.bytes));
      }
    };
    for (size_t i = resetAt; i < packets.size(); ++i) {
      Packet packet(packets[i].bytes, int64_t(i));
      EXPECT_EQ(decoder->PutData(packet.get()), 0) << "packet " << i;
      take();
    }
    EXPECT_EQ(decoder->PutData(nullptr), 0);
    take();
    return md5s;
  }
};

TEST_F(RepeatableTest, DamagedMpeg2) {
  const std::vector<amfrt_test::Packet> packets = DamagedMpeg2();
  ASSERT_GT(packets.size(), 30u) << "no stream";
  ExpectTheSameFramesAtEveryPace(Description(kFourccMPV2, 176, 144), packets, packets.size() / 2);
}

// Every change of size makes libavcodec free the buffers of the old size.
TEST_F(RepeatableTest, H264ThatChangesPictureSize) {
  const std::vector<amfrt_test::Packet> pieces =
      H264Pieces(amfrt_test::GeneratedStreamsFolder() + "/h264_size_switches.h264");
  ASSERT_FALSE(pieces.empty()) << "no stream";
  ExpectTheSameFramesAtEveryPace(Description(kFourccH264, 176, 144), pieces, 60);
}

// An HEVC stream whose second key frame lost its parameter sets (a range of zeros from the end
// of the packet before it): the key frame decodes with the stream's first, wrong-sized ones,
// after a Reset just before it. What the decoder had parsed when the Reset came depends on
// timing, and must not show in the pictures after it.
TEST_F(RepeatableTest, DamagedHevcAfterAResetBeforeAKeyFrame) {
  std::vector<amfrt_test::Packet> packets =
      amfrt_test::DemuxedPackets(amfrt_test::GeneratedStreamsFolder() + "/hevc_size_switches.hevc");
  const uint8_t kVideoParameterSet[] = {0x00, 0x00, 0x01, 0x40};  // NAL unit type 32
  size_t keyFrame = 1;
  while (keyFrame < packets.size() &&
         std::search(packets[keyFrame].bytes.begin(), packets[keyFrame].bytes.end(),
                     std::begin(kVideoParameterSet),
                     std::end(kVideoParameterSet)) == packets[keyFrame].bytes.end())
    ++keyFrame;
  ASSERT_LT(keyFrame + 20, packets.size()) << "no second key frame with parameter sets";
  std::vector<uint8_t>& before = packets[keyFrame - 1].bytes;
  std::fill(before.begin() + long(before.size() / 2), before.end(), uint8_t{0});
  std::vector<uint8_t>& key = packets[keyFrame].bytes;
  std::fill(key.begin(), key.begin() + long(std::min<size_t>(key.size() / 4, 600)), uint8_t{0});

  const StreamDescription desc = Description(kFourccHEVC, 176, 144);
  struct ResetPace {
    int pauseMs;
    int decodeDelayMs;
  };
  const ResetPace paces[] = {{0, 0}, {150, 0}, {0, 3}, {150, 3}};
  const std::vector<std::string> first = DecodeAfterReset(desc, packets, keyFrame, 150, 0);
  ASSERT_GE(first.size(), 20u) << "too little to compare";
  for (const ResetPace& pace : paces) {
    for (int run = 0; run < 2; ++run) {
      EXPECT_EQ(DecodeAfterReset(desc, packets, keyFrame, pace.pauseMs, pace.decodeDelayMs), first)
          << "pause " << pace.pauseMs << " ms, decoding " << pace.decodeDelayMs << " ms, run " << run;
    }
  }
}

}  // namespace
}  // namespace decoder_test
