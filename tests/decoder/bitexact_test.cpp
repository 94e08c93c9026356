// Real decoding through the instance with the runtime's libavcodec backend: every frame
// is FFmpeg's, in order, also across a change of picture size (the pool then replaces its
// destinations instead of cropping into them).
#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

extern "C" {
#include <libavutil/md5.h>
}

#include "decoder_fixture.h"
#include "demuxer.h"
#include "stream_description.h"
#include "stream_records.h"

namespace decoder_test {
namespace {

struct ReferenceFrame {
  size_t size;
  std::string md5;
};

// The frames of an FFmpeg framemd5 file: "stream, dts, pts, duration, size, md5".
std::vector<ReferenceFrame> ReadFramemd5(const std::string& path) {
  std::vector<ReferenceFrame> frames;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream fields(line);
    std::string field;
    std::vector<std::string> parts;
    while (std::getline(fields, field, ',')) parts.push_back(field);
    if (parts.size() != 6) continue;
    frames.push_back({size_t(std::stoul(parts[4])), parts[5].substr(parts[5].find_first_not_of(' '))});
  }
  return frames;
}

std::string Md5Hex(const std::vector<uint8_t>& bytes) {
  uint8_t digest[16];
  av_md5_sum(digest, bytes.data(), int(bytes.size()));
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BitExactTest : public DecoderTest {
 protected:
  void SetUp() override {
    DecoderTest::SetUp();
    if (amfrt_backend_available(AMFRT_BACKEND_AVCODEC) != 1) GTEST_SKIP() << "no libavcodec backend";
    ASSERT_EQ(amfrt_set_backend(AMFRT_BACKEND_AVCODEC), 0);
  }

  // Collects frames while feeding, so that the host holds one frame at a time as a player does.
  void Drain(CAMFDecoder* decoder, std::vector<Frame>* frames) {
    while (const DecodedFrame* frame = decoder->GetFrame()) frames->push_back(Snapshot(*frame, true));
  }

  // Times ascend; with packets that carry several pictures, later pictures repeat the last
  // time, so they only do not go down.
  void ExpectFramesMatch(const std::vector<Frame>& frames, const std::vector<ReferenceFrame>& reference,
                         bool onePicturePerPacket) {
    ASSERT_EQ(frames.size(), reference.size());
    for (size_t i = 0; i < frames.size(); ++i) {
      const qdxplay::Picture& picture = frames[i].picture;
      EXPECT_EQ(picture.bytes.size(), reference[i].size) << "frame " << i << " is " << frames[i].record.width << "x"
                                                         << frames[i].record.height;
      EXPECT_EQ(Md5Hex(picture.bytes), reference[i].md5) << "frame " << i;
      if (i == 0) continue;
      if (onePicturePerPacket) {
        EXPECT_GT(frames[i].record.pts, frames[i - 1].record.pts) << "frame " << i;
      } else {
        EXPECT_GE(frames[i].record.pts, frames[i - 1].record.pts) << "frame " << i;
      }
    }
  }
};

TEST_F(BitExactTest, H264InChunksOf4096Bytes) {
  const char* shared = std::getenv("QDX_SHARED_STREAMS");
  const std::string path = std::string(shared ? shared : "") + "/h264/BA_MW_D.264";
  const std::vector<uint8_t> bytes = ReadFile(path);
  if (!shared || bytes.empty()) GTEST_SKIP() << "no shared streams";
  const std::vector<ReferenceFrame> reference = ReadFramemd5(std::string(shared) + "/h264/ref/BA_MW_D.264.framemd5");

  DecoderPtr decoder = NewReadyDecoder(Description(kFourccH264, 176, 144));
  std::vector<Frame> frames;
  int64_t pts = 0;
  for (size_t offset = 0; offset < bytes.size(); offset += 4096) {
    const size_t size = std::min<size_t>(4096, bytes.size() - offset);
    Packet packet(std::vector<uint8_t>(bytes.begin() + long(offset), bytes.begin() + long(offset + size)), pts++);
    ASSERT_EQ(decoder->PutData(packet.get()), 0);
    Drain(decoder.get(), &frames);
  }
  ASSERT_EQ(decoder->PutData(nullptr), 0);
  Drain(decoder.get(), &frames);
  ExpectFramesMatch(frames, reference, false);
}

TEST_F(BitExactTest, HevcThatChangesPictureSizeOnD3D9AndD3D11) {
  const std::string path = std::string(QDX_GENERATED_STREAMS) + "/hevc_size_change.hevc";
  std::string error;
  for (HostDevice device : {HostDevice::kD3D9, HostDevice::kD3D11}) {
    Machine machine;
    machine.device = device;
    UseMachine(machine);
    std::unique_ptr<qdxplay::Demuxer> demuxer = qdxplay::Demuxer::Open(path, &error);
    ASSERT_TRUE(demuxer) << error;
    qdxplay::HostStreamRecords records;
    ASSERT_TRUE(qdxplay::DescribeStream(demuxer->info(), {}, &records, &error)) << error;
    const CodecConfigSet config = records.ConfigSet();

    std::vector<Frame> frames;
    {
      DecoderPtr decoder = NewReadyDecoder(records.description, records.configuration.empty() ? nullptr : &config);
      qdxplay::DemuxedPacket demuxed;
      for (int64_t pts = 0; demuxer->Next(&demuxed); ++pts) {
        Packet packet(demuxed.data, pts);
        ASSERT_EQ(decoder->PutData(packet.get()), 0);
        Drain(decoder.get(), &frames);
      }
      ASSERT_EQ(decoder->PutData(nullptr), 0);
      Drain(decoder.get(), &frames);
    }
    ExpectFramesMatch(frames, ReadFramemd5(path + ".framemd5"), true);
  }
}

}  // namespace
}  // namespace decoder_test
