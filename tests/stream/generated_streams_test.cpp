// Access units of streams that Debian's ffmpeg and x264 make at test time, one feature
// each, against FFmpeg's H.264 parser, in every packet cutting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "chunked_split.h"
#include "ffmpeg_h264_parser.h"
#include "shared_streams.h"

namespace avctest {
namespace {

// Encodes a short synthetic clip once per table row and compares our units with FFmpeg's for it.
// Each row supplies a name and encoder options; Generate runs the ffmpeg program through the shell
// and returns the bytes, or nothing on failure, which turns the test into a skip. The reference is
// computed once and then checked against four chunkings of our splitter.
struct GeneratedStream {
  const char* name;
  const char* encoderArguments;
};

// Names must be unique and hold only letters, digits and underscores, since they serve both as
// gtest names and in the temporary file names.
const GeneratedStream kGeneratedStreams[] = {
    {"b_pyramid", "-x264-params bframes=3:b-pyramid=normal:ref=4"},
    {"open_gop", "-x264-params bframes=3:open-gop=1:keyint=12"},
    {"four_slices_per_picture", "-x264-params slices=4:bframes=2"},
    {"mbaff_interlace", "-x264-params interlaced=1:tff=1:bframes=2"},
    {"access_unit_delimiters", "-x264-params aud=1:bframes=2"},
    {"intra_refresh_without_idr", "-x264-params intra-refresh=1:keyint=10:bframes=0"},
    {"poc_type_2_cavlc", "-x264-params bframes=0:cabac=0"},
    {"scaling_matrices", "-x264-params cqm=jvt:bframes=2"},
    {"timing_sei_pulldown",
     "-x264-params nal-hrd=vbr:vbv-maxrate=500:vbv-bufsize=1000:pic-struct=1:fake-interlaced=1"},
    {"high10", "-pix_fmt yuv420p10le -x264-params bframes=2"},
    {"high444_lossless", "-pix_fmt yuv444p -x264-params qp=0"},
};

// Makes the stream with the ffmpeg program; empty when that is not possible.
Bytes Generate(const GeneratedStream& stream) {
  const std::string path = testing::TempDir() + "qdx_parser_" + stream.name + ".264";
  // The encoder arguments go in unquoted so that the shell splits them into separate options,
  // while the path is quoted to stay one word. The output format is forced to raw H.264.
  const std::string command =
      std::string(
          "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=176x144:rate=25 "
          "-frames:v 40 -c:v libx264 -threads 1 ") +
      stream.encoderArguments + " -f h264 '" + path + "'";
  // A missing program, or an ffmpeg without libx264, also ends in a non-zero status here, so it
  // leads to a skip and not a failure.
  if (std::system(command.c_str()) != 0) return {};
  Bytes bytes = ReadFileBytes(path);
  std::filesystem::remove(path);
  return bytes;
}

class GeneratedStreamAgreement : public testing::TestWithParam<GeneratedStream> {};

TEST_P(GeneratedStreamAgreement, UnitsEqualFfmpegsInEveryCutting) {
  const Bytes stream = Generate(GetParam());
  if (stream.empty()) GTEST_SKIP() << "ffmpeg with libx264 could not make the stream";
  const std::vector<Bytes> reference =
      TrimZeros(qdxplay::SplitWithFfmpeg(stream.data(), stream.size(), 4096));
  // The command asks for 40 frames, so fewer units would mean a broken reference. Without this
  // check, two equally short lists would pass as agreement.
  EXPECT_GE(reference.size(), 40u);
  for (const Chunking& chunking : {kWhole, kPages, kSingleBytes, kRandom}) {
    EXPECT_TRUE(TrimZeros(SplitInChunks(stream, chunking)) == reference) << chunking.name;
  }
}

INSTANTIATE_TEST_SUITE_P(X264, GeneratedStreamAgreement, testing::ValuesIn(kGeneratedStreams),
                         [](const testing::TestParamInfo<GeneratedStream>& info) { return info.param.name; });

}  // namespace
}  // namespace avctest
