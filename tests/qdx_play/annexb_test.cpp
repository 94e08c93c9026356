/*
 * Checks the conversion of length-prefixed H.264 data into Annex B form, where each NAL unit
 * follows the bytes 0 0 0 1. One half feeds a whole avcC record, then cut or foreign ones, to the
 * configuration parser, which also reports the size of the length fields. The other half runs
 * packets through a table of length sizes 1, 2, 4 and an invalid 5.
 */
#include "annexb.h"

#include <gtest/gtest.h>

namespace qdxplay {
namespace {

using Bytes = std::vector<uint8_t>;

// avcC with two SPS and one PPS, 4-byte NAL lengths.
const Bytes kRecord = {0x01, 0x64, 0x00, 0x1F, 0xFF, 0xE2,        // header, 2 SPS
                       0x00, 0x03, 0x67, 0x64, 0x1F,              // SPS 0
                       0x00, 0x02, 0x67, 0x42,                    // SPS 1
                       0x01, 0x00, 0x04, 0x68, 0xEE, 0x3C, 0x80,  // 1 PPS
                       0xFD, 0xF8, 0xF8, 0x00};                   // high-profile tail, not needed

TEST(AvcConfigurationToAnnexB, EmitsEveryParameterSetBehindAStartCode) {
  Bytes sets;
  int lengthSize = 0;
  ASSERT_TRUE(AvcConfigurationToAnnexB(kRecord, &sets, &lengthSize));
  EXPECT_EQ(sets, (Bytes{0,    0,    0, 1, 0x67, 0x64, 0x1F, 0,    0,    0,   1,
                         0x67, 0x42, 0, 0, 0,    1,    0x68, 0xEE, 0x3C, 0x80}));
  // The low two bits of header byte 0xFF hold the size minus one: 3 + 1 = 4.
  EXPECT_EQ(lengthSize, 4);
}

TEST(AvcConfigurationToAnnexB, RefusesRecordsCutShortOrNotAvcC) {
  // The cuts fall in the header (3), in the length field of SPS 0 (7) and of SPS 1 (12), before
  // the PPS count (15), and after two of the four PPS bytes (20).
  for (size_t cut : {size_t(3), size_t(7), size_t(12), size_t(15), size_t(20)}) {
    // The 9 is a marker: a parser that cleared or partly filled its output before failing would
    // change it.
    Bytes sets = {9};
    int lengthSize = 0;
    EXPECT_FALSE(AvcConfigurationToAnnexB(Bytes(kRecord.begin(), kRecord.begin() + cut), &sets, &lengthSize))
        << cut;
    EXPECT_EQ(sets, Bytes{9}) << "output untouched on failure";
  }
  Bytes sets;
  int lengthSize = 0;
  EXPECT_FALSE(AvcConfigurationToAnnexB({0, 0, 0, 1, 0x67, 0x42}, &sets, &lengthSize));
  EXPECT_FALSE(IsAvcConfigurationRecord({0, 0, 0, 1, 0x67}));
  EXPECT_FALSE(IsAvcConfigurationRecord({}));
}

struct LengthCase {
  const char* name;
  Bytes packet;
  int lengthSize;
  bool ok;
  Bytes annexB;
};

class LengthPrefixedTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(LengthPrefixedTest, ConvertsOrRefuses) {
  const LengthCase& c = GetParam();
  Bytes out;
  EXPECT_EQ(LengthPrefixedToAnnexB(c.packet.data(), c.packet.size(), c.lengthSize, &out), c.ok);
  // What a refused packet leaves in `out` is not checked, so `annexB` stays empty in those cases.
  if (c.ok) {
    EXPECT_EQ(out, c.annexB);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, LengthPrefixedTest,
    ::testing::Values(
        LengthCase{"FourByteLengths", {0, 0, 0, 2, 0x65, 0x88, 0, 0, 0, 1, 0x06}, 4, true,
                   {0, 0, 0, 1, 0x65, 0x88, 0, 0, 0, 1, 0x06}},
        LengthCase{"TwoByteLengths", {0, 3, 0x41, 0x9A, 0x00}, 2, true, {0, 0, 0, 1, 0x41, 0x9A, 0x00}},
        LengthCase{"OneByteLengths", {1, 0x09, 2, 0x41, 0x01}, 1, true, {0, 0, 0, 1, 0x09, 0, 0, 0, 1, 0x41, 0x01}},
        LengthCase{"LengthPastTheEnd", {0, 0, 0, 9, 0x65, 0x88}, 4, false, {}},
        LengthCase{"LengthFieldCut", {0, 0, 0, 1, 0x65, 0, 0}, 4, false, {}},
        LengthCase{"BadLengthSize", {0, 1, 0x65}, 5, false, {}}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace qdxplay
