// The writers against FFmpeg's own output: conformance streams decoded with libavcodec, given
// the host's times as the plug-in assigns them (each picture the smallest time still waiting),
// must give the very bytes of `ffmpeg -i FILE -f framemd5` kept beside the streams.
#include "frame_writers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "host_packets.h"
#include "libavcodec_decoder.h"

namespace qdxplay {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string TempPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/qdx_play_parts_" + std::to_string(::getpid()) + "_" + name;
}

std::string SharedStreams() {
  const char* dir = std::getenv("QDX_SHARED_STREAMS");
  return dir ? dir : "";
}

// How the pictures that libavcodec gives take the times of the packets sent so far.
enum class Stamping {
  kSmallestWaiting,  // as the plug-in stamps them
  kInSendOrder,      // each its own packet's, as libavcodec times an intra-only stream's
};

// Decodes `input` with libavcodec into the framemd5 file `output`; `dropped` gets the number of
// frames that the writer left out.
void DecodeToFramemd5(const std::string& input, const std::string& output, Stamping stamping,
                      uint64_t* dropped) {
  std::string error;
  std::unique_ptr<Demuxer> demuxer = Demuxer::Open(input, &error);
  ASSERT_TRUE(demuxer) << error;
  std::unique_ptr<LibavcodecDecoder> decoder =
      LibavcodecDecoder::Open(demuxer->info(), LibavcodecSettings{}, &error);
  ASSERT_TRUE(decoder) << error;
  HostPacketSource packets(demuxer.get(), 0, 0);
  const FrameTiming timing{packets.timeBase(), packets.frameDuration(), demuxer->info().frameRate,
                           demuxer->info().sampleAspect};
  std::unique_ptr<FrameWriter> writer = MakeFrameWriter("framemd5", output, timing, &error);
  ASSERT_TRUE(writer) << error;

  std::deque<int64_t> waitingTimes;
  auto drain = [&] {
    Picture picture;
    while (decoder->Receive(&picture)) {
      ASSERT_FALSE(waitingTimes.empty());
      const auto time = stamping == Stamping::kSmallestWaiting
                            ? std::min_element(waitingTimes.begin(), waitingTimes.end())
                            : waitingTimes.begin();
      ASSERT_TRUE(writer->Write(picture, *time, &error)) << error;
      waitingTimes.erase(time);
    }
  };
  HostPacket packet;
  while (packets.Next(&packet, &error)) {
    waitingTimes.push_back(packet.time);
    ASSERT_TRUE(decoder->Send(packet.bytes, &error)) << error;
    drain();
  }
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_TRUE(decoder->Send({}, &error)) << error;
  drain();
  ASSERT_TRUE(writer->Finish(&error)) << error;
  *dropped = writer->framesDropped();
}

class Framemd5AgainstFfmpeg : public ::testing::TestWithParam<const char*> {};

TEST_P(Framemd5AgainstFfmpeg, GivesFfmpegsBytes) {
  const std::string stream = SharedStreams() + "/h264/" + GetParam();
  const std::string reference = ReadFile(SharedStreams() + "/h264/ref/" + GetParam() + ".framemd5");
  if (SharedStreams().empty() || reference.empty()) GTEST_SKIP() << "shared streams not found";
  const std::string output = TempPath(std::string(GetParam()) + ".framemd5");
  uint64_t dropped = 0;
  ASSERT_NO_FATAL_FAILURE(DecodeToFramemd5(stream, output, Stamping::kSmallestWaiting, &dropped));
  EXPECT_EQ(ReadFile(output), reference);
  std::remove(output.c_str());
}

// Plain, with B-frames, with cropping to an unaligned size, and all-PCM macroblocks.
INSTANTIATE_TEST_SUITE_P(Streams, Framemd5AgainstFfmpeg,
                         ::testing::Values("BA_MW_D.264", "Cisco_Men_whisper_640x320_CABAC_Bframe_9.264",
                                           "CVFC1_Sony_C.jsv", "QCIF_2P_I_allIPCM.264"));

// An intra-only MPEG-2 file in Matroska whose times go back now and then: by less than 1.6
// frames, by more, and behind a frame that was dropped. Each picture is written with its own
// packet's time, as ffmpeg's decoder gives it; ffmpeg writes some of them one slot later than
// their time and drops the others.
TEST(Framemd5Writer, HandlesTimesGoingBackAsFfmpegDoes) {
  if (std::system("ffmpeg -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
  const std::string input = TempPath("times_back.mkv");
  const std::string reference = TempPath("times_back_ffmpeg.framemd5");
  const std::string output = TempPath("times_back.framemd5");
  const std::string times =
      "if(eq(N\\,4)\\,40\\,if(eq(N\\,6)\\,160\\,if(eq(N\\,7)\\,190\\,"
      "if(eq(N\\,8)\\,320\\,if(eq(N\\,9)\\,280\\,if(eq(N\\,10)\\,300\\,PTS))))))";
  const std::string make =
      "ffmpeg -v error -y -f lavfi -i testsrc=size=32x32:rate=25 -frames:v 13 -c:v mpeg2video "
      "-g 1 -bsf:v 'setts=pts=" +
      times + "' " + input;
  ASSERT_EQ(std::system((make + " && ffmpeg -v error -y -i " + input + " -f framemd5 " + reference).c_str()),
            0);

  uint64_t dropped = 0;
  ASSERT_NO_FATAL_FAILURE(DecodeToFramemd5(input, output, Stamping::kInSendOrder, &dropped));
  EXPECT_EQ(dropped, 3u);
  EXPECT_EQ(ReadFile(output), ReadFile(reference));
  for (const std::string& path : {input, reference, output}) std::remove(path.c_str());
}

TEST(Y4mWriter, WritesHeaderAndFramesAndRefusesASizeChange) {
  const std::string output = TempPath("frames.y4m");
  std::string error;
  std::unique_ptr<FrameWriter> writer = MakeFrameWriter("y4m", output, {{1, 25}, 1, {25, 1}, {1, 1}}, &error);
  ASSERT_TRUE(writer) << error;
  Picture picture{4, 2, 8, std::vector<uint8_t>(PlanarSize(4, 2, 8), 7)};
  ASSERT_TRUE(writer->Write(picture, 0, &error)) << error;
  ASSERT_TRUE(writer->Write(picture, 1, &error)) << error;
  Picture bigger{6, 2, 8, std::vector<uint8_t>(PlanarSize(6, 2, 8), 7)};
  EXPECT_FALSE(writer->Write(bigger, 2, &error));
  ASSERT_TRUE(writer->Finish(&error)) << error;
  const std::string frame = "FRAME\n" + std::string(12, '\7');
  EXPECT_EQ(ReadFile(output), "YUV4MPEG2 W4 H2 F25:1 Ip A1:1 C420mpeg2 XYSCSS=420MPEG2\n" + frame + frame);
  std::remove(output.c_str());
}

TEST(FrameWriters, UnknownFormatIsRefused) {
  std::string error;
  EXPECT_EQ(MakeFrameWriter("png", "-", {}, &error), nullptr);
  EXPECT_NE(error.find("png"), std::string::npos);
}

}  // namespace
}  // namespace qdxplay
