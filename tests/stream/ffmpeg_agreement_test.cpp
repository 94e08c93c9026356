// Access units of real streams, cut by our splitter in every packet cutting, against
// FFmpeg's H.264 parser on the same bytes.
#include <gtest/gtest.h>

#include "chunked_split.h"
#include "ffmpeg_h264_parser.h"
#include "shared_streams.h"

namespace avctest {
namespace {

// Splits one stored stream with both FFmpeg and our splitter and requires equal lists of units.
// The stream names become test parameters, and each test reads its file, computes the FFmpeg units
// once as the reference, then compares our result under four chunkings. Trailing differences in
// zeros don't count, because both lists pass through TrimZeros before the comparison.
std::vector<Bytes> FfmpegUnits(const Bytes& stream) {
  return TrimZeros(qdxplay::SplitWithFfmpeg(stream.data(), stream.size(), 4096));
}

// Where two lists of units first differ, for the failure message.
std::string FirstDifference(const std::vector<Bytes>& ours, const std::vector<Bytes>& theirs) {
  // Stops at the first unequal unit or at the end of the shorter list. With 3 units of ours equal
  // to the first 3 of FFmpeg's 5, i is 3 and our size prints as "-".
  size_t i = 0;
  while (i < ours.size() && i < theirs.size() && ours[i] == theirs[i]) ++i;
  std::string text =
      "units: ours " + std::to_string(ours.size()) + ", FFmpeg's " + std::to_string(theirs.size());
  if (i < ours.size() || i < theirs.size()) {
    text += "; first difference at unit " + std::to_string(i) + ": ours " +
            (i < ours.size() ? std::to_string(ours[i].size()) : "-") + " bytes, FFmpeg's " +
            (i < theirs.size() ? std::to_string(theirs[i].size()) : "-") + " bytes";
  }
  return text;
}

class SharedStreamAgreement : public testing::TestWithParam<std::string> {};

TEST_P(SharedStreamAgreement, UnitsEqualFfmpegsInEveryCutting) {
  if (GetParam().empty()) GTEST_SKIP() << "no shared streams beside the repository";
  const Bytes stream = ReadFileBytes(SharedH264Folder() + "/" + GetParam());
  ASSERT_FALSE(stream.empty());
  const std::vector<Bytes> reference = FfmpegUnits(stream);
  for (const Chunking& chunking : {kWhole, kPages, kSingleBytes, kRandom}) {
    const std::vector<Bytes> ours = TrimZeros(SplitInChunks(stream, chunking));
    // A plain bool keeps gtest from printing whole streams, and EXPECT lets the remaining
    // chunkings run after a mismatch.
    EXPECT_TRUE(ours == reference) << chunking.name << ": " << FirstDifference(ours, reference);
  }
}

std::vector<std::string> StreamsOrPlaceholder() {
  std::vector<std::string> names = SharedH264StreamNames();
  // An empty list would register no test; the empty name gives one that reports itself as skipped.
  if (names.empty()) names.push_back("");
  return names;
}

std::string TestName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.empty() ? "none" : info.param;
  for (char& c : name) {
    // gtest accepts only letters, digits and underscores here, so "a-b.264" becomes "a_b_264".
    // Names that differ only in punctuation would collide.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(H264, SharedStreamAgreement, testing::ValuesIn(StreamsOrPlaceholder()), TestName);

}  // namespace
}  // namespace avctest
