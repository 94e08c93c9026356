// Real decoding through the instance with the runtime's libavcodec backend: every frame
// is FFmpeg's, in order, also across a change of picture size (the pool then replaces its
// destinations instead of cropping into them).
#include <gmock/gmock.h>

#include <fstream>

#include "decoder_fixture.h"
#include "demuxer.h"
#include "stream_description.h"
#include "stream_records.h"
#include "tests/amfrt/stream_sources.h"
#include "tests/amfrt/surface_reader.h"

namespace decoder_test {
namespace {

using amfrt_test::Md5Hex;
using amfrt_test::ReferenceFrame;

// A file that cannot be opened gives an empty vector, not an error, because its stream iterators
// start at the end. The H.264 test relies on this to skip.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BitExactTest : public DecoderTest {
 protected:
  // The base SetUp resets the runtime and selects the model backend, so the switch to libavcodec
  // has to come after it; in the other order these tests would compare model pictures with
  // FFmpeg's. A skip raised here also keeps the test body from running.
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
    // Fatal, because the loop below indexes both lists with the same i. It leaves only this
    // helper, not the calling test.
    ASSERT_EQ(frames.size(), reference.size());
    for (size_t i = 0; i < frames.size(); ++i) {
      const qdxplay::Picture& picture = frames[i].picture;
      // The byte count is compared apart from the digest, so that a picture of the wrong size is
      // reported with its dimensions and not just as a differing hash.
      EXPECT_EQ(picture.bytes.size(), reference[i].size)
          << "frame " << i << " is " << frames[i].record.width << "x" << frames[i].record.height;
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
  const std::string folder = amfrt_test::SharedH264Folder();
  const std::vector<uint8_t> bytes = ReadFile(folder + "/BA_MW_D.264");
  // With no shared folder the read above tried a path at the file system root. Testing the folder
  // as well as the bytes makes that result irrelevant.
  if (folder.empty() || bytes.empty()) GTEST_SKIP() << "no shared streams";
  const std::vector<ReferenceFrame> reference =
      amfrt_test::ReadFrameMd5(folder + "/ref/BA_MW_D.264.framemd5");

  DecoderPtr decoder = NewReadyDecoder(Description(kFourccH264, 176, 144));
  std::vector<Frame> frames;
  int64_t pts = 0;
  // The cuts ignore picture boundaries: a chunk may end inside a picture or hold several. The time
  // counts chunks, so 10000 bytes would go in as 4096, 4096 and 1808 bytes with times 0, 1 and 2.
  for (size_t offset = 0; offset < bytes.size(); offset += 4096) {
    const size_t size = std::min<size_t>(4096, bytes.size() - offset);
    Packet packet(std::vector<uint8_t>(bytes.begin() + long(offset), bytes.begin() + long(offset + size)),
                  pts++);
    ASSERT_EQ(decoder->PutData(packet.get()), 0);
    Drain(decoder.get(), &frames);
  }
  // The null packet ends the stream. Drain stops at the first empty GetFrame, so the test counts
  // on the last pictures being ready once this call returns.
  ASSERT_EQ(decoder->PutData(nullptr), 0);
  Drain(decoder.get(), &frames);
  ExpectFramesMatch(frames, reference, false);
}

TEST_F(BitExactTest, HevcThatChangesPictureSizeOnD3D9AndD3D11) {
  const std::string path = amfrt_test::GeneratedStreamsFolder() + "/hevc_size_change.hevc";
  std::string error;
  for (HostDevice device : {HostDevice::kD3D9, HostDevice::kD3D11}) {
    Machine machine;
    machine.device = device;
    UseMachine(machine);
    // Opened anew for each device, since the loop below reads the demuxer to its end.
    std::unique_ptr<qdxplay::Demuxer> demuxer = qdxplay::Demuxer::Open(path, &error);
    ASSERT_TRUE(demuxer) << error;
    qdxplay::HostStreamRecords records;
    ASSERT_TRUE(qdxplay::DescribeStream(demuxer->info(), {}, &records, &error)) << error;
    const CodecConfigSet config = records.ConfigSet();

    std::vector<Frame> frames;
    {
      // The decoder lives in an inner block, so it is closed before the comparison. The frames can
      // outlast it because Drain copied their pixels.
      DecoderPtr decoder =
          NewReadyDecoder(records.description, records.configuration.empty() ? nullptr : &config);
      qdxplay::DemuxedPacket demuxed;
      // Here the time counts whole demuxed packets with one picture each, which is why the check
      // at the end can demand strictly rising times.
      for (int64_t pts = 0; demuxer->Next(&demuxed); ++pts) {
        Packet packet(demuxed.data, pts);
        ASSERT_EQ(decoder->PutData(packet.get()), 0);
        Drain(decoder.get(), &frames);
      }
      ASSERT_EQ(decoder->PutData(nullptr), 0);
      Drain(decoder.get(), &frames);
    }
    ExpectFramesMatch(frames, amfrt_test::ReadFrameMd5(path + ".framemd5"), true);
  }
}

}  // namespace
}  // namespace decoder_test
