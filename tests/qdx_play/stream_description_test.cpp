/*
 * Checks how DescribeStream turns a VideoStreamInfo and StreamRecordOptions into
 * HostStreamRecords: the codec into a fourcc, the bit depth into two depth codes, the picture
 * size, and the configuration bytes handed out through ConfigSet. The parameterised cases vary
 * codec, depth and options over one fixed size and blob. The single tests below them cover the
 * avcC conversion, the fallback size and a stream without configuration bytes.
 */
#include "stream_description.h"

#include <gtest/gtest.h>

namespace qdxplay {
namespace {

struct DescriptionCase {
  const char* name;
  VideoCodec codec;
  int bitDepth;
  StreamRecordOptions options;
  uint32_t fourcc;
  uint32_t depthCode;
  uint32_t depthCode2;
};

class DescribeStreamTest : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(DescribeStreamTest, FillsTheFieldsTheHostSends) {
  const DescriptionCase& c = GetParam();
  VideoStreamInfo info;
  info.codec = c.codec;
  info.bitDepth = c.bitDepth;
  info.width = 1920;
  info.height = 1080;
  info.extradata = {0, 0, 0, 1, 0x40, 0x01};
  HostStreamRecords records;
  std::string error;
  ASSERT_TRUE(DescribeStream(info, c.options, &records, &error)) << error;
  EXPECT_EQ(records.description.fourcc, c.fourcc);
  EXPECT_EQ(records.description.depthCode, c.depthCode);
  EXPECT_EQ(records.description.depthCode2, c.depthCode2);
  EXPECT_EQ(records.description.pixelFormat, 0u);
  EXPECT_EQ(records.description.width, 1920u);
  EXPECT_EQ(records.description.height, 1080u);
  const CodecConfigSet set = records.ConfigSet();
  ASSERT_EQ(set.blobSize[0], 6);
  // This blob already begins with a start code, and every codec is expected to pass it through
  // unchanged.
  EXPECT_EQ(std::vector<uint8_t>(set.blob[0], set.blob[0] + 6), info.extradata);
  for (int slot = 1; slot < 8; ++slot) EXPECT_EQ(set.blobSize[slot], 0);
}

// Eight-bit rows expect 0 in both depth codes and ten-bit rows 30. Options are given by position:
// in {0, 0} the first value forces depthCode to 0 while depthCode2 stays 30, and the second leaves
// the fourcc alone; {-1, kFourccH265} replaces only the fourcc.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescribeStreamTest,
    ::testing::Values(
        DescriptionCase{"H264", VideoCodec::H264, 8, {}, kFourccH264, 0, 0},
        DescriptionCase{"H264TenBit", VideoCodec::H264, 10, {}, kFourccH264, 30, 30},
        DescriptionCase{"HevcTenBit", VideoCodec::Hevc, 10, {}, kFourccHEVC, 30, 30},
        DescriptionCase{"HevcTenBitLeftToTheProbe", VideoCodec::Hevc, 10, {0, 0}, kFourccHEVC, 0, 30},
        DescriptionCase{"HevcAsH265", VideoCodec::Hevc, 8, {-1, kFourccH265}, kFourccH265, 0, 0},
        DescriptionCase{"Mpeg2", VideoCodec::Mpeg2, 8, {}, kFourccMPV2, 0, 0},
        DescriptionCase{"Av1TenBit", VideoCodec::Av1, 10, {}, kFourccAV01, 30, 30}),
    [](const ::testing::TestParamInfo<DescriptionCase>& info) { return std::string(info.param.name); });

TEST(DescribeStream, H264ConfigurationRecordBecomesStartCodeParameterSets) {
  VideoStreamInfo info;
  // 0xFD holds 1 in its low two bits, so lengths take 2 bytes; 0xE1 announces one SPS. Then 00 02
  // frames 67 42, 01 announces one PPS, and 00 02 frames 68 CE.
  info.extradata = {0x01, 0x42, 0xC0, 0x1E, 0xFD, 0xE1, 0x00, 0x02, 0x67, 0x42, 0x01, 0x00, 0x02, 0x68, 0xCE};
  HostStreamRecords records;
  std::string error;
  ASSERT_TRUE(DescribeStream(info, {}, &records, &error)) << error;
  EXPECT_EQ(records.configuration, (std::vector<uint8_t>{0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x68, 0xCE}));
  EXPECT_EQ(records.nalLengthSize, 2);

  // Ten bytes end right after the SPS, so the PPS count is missing.
  info.extradata.resize(10);
  EXPECT_FALSE(DescribeStream(info, {}, &records, &error));
  EXPECT_NE(error.find("avcC"), std::string::npos);
}

TEST(DescribeStream, FallbackSizeOnlyWhereTheContainerGivesNone) {
  StreamRecordOptions options;
  options.fallbackWidth = 176;
  options.fallbackHeight = 144;
  const struct {
    int width, height;
    uint32_t describedWidth, describedHeight;
  } cases[] = {{0, 0, 176, 144}, {1920, 0, 176, 144}, {1920, 1080, 1920, 1080}};
  for (const auto& c : cases) {
    VideoStreamInfo info;
    info.width = c.width;
    info.height = c.height;
    HostStreamRecords records;
    std::string error;
    ASSERT_TRUE(DescribeStream(info, options, &records, &error)) << error;
    EXPECT_EQ(records.description.width, c.describedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(records.description.height, c.describedHeight) << c.width << "x" << c.height;
  }
}

TEST(DescribeStream, NoConfigurationLeavesSlotZeroEmpty) {
  HostStreamRecords records;
  std::string error;
  ASSERT_TRUE(DescribeStream(VideoStreamInfo{}, {}, &records, &error));
  const CodecConfigSet set = records.ConfigSet();
  // A null pointer is expected here, not the address of an empty buffer.
  EXPECT_EQ(set.blob[0], nullptr);
  EXPECT_EQ(set.blobSize[0], 0);
}

}  // namespace
}  // namespace qdxplay
