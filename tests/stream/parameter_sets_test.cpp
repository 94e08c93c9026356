// SPS and PPS parsing: the fields that slice headers need, behind every optional part
// that comes before them, and the sets that are refused.
#include <gtest/gtest.h>

#include "avc_stream_builder.h"
#include "stream/avc_parameter_sets.h"

namespace avctest {
namespace {

// Writes parameter sets from chosen field values, parses the bytes back and compares the fields.
// Sps and Pps build the inputs, the builder's SpsRbsp and PpsRbsp turn them into bytes, and
// ParseSps and ParsePps return an empty optional for a set they refuse. The value tables vary the
// optional parts that precede later fields, so a part skipped by the wrong length shows up as a
// wrong later value. A last test covers storing sets and finding them by id.
SpsFields Sps(uint32_t profile, uint32_t chroma, bool planes, bool scaling, uint32_t frameBits,
              uint32_t pocType, uint32_t pocBits, bool alwaysZero, bool frameMbsOnly, uint32_t id = 0) {
  SpsFields sps;
  sps.id = id;
  sps.profileIdc = profile;
  sps.chromaFormatIdc = chroma;
  sps.separateColourPlane = planes;
  sps.scalingMatrix = scaling;
  sps.log2MaxFrameNum = frameBits;
  sps.picOrderCntType = pocType;
  sps.log2MaxPicOrderCntLsb = pocBits;
  sps.deltaPicOrderAlwaysZero = alwaysZero;
  // The largest count the standard allows. It matters for order count type 1, where the parser has
  // to pass 255 offsets before it reaches frameMbsOnly.
  sps.refFramesInPocCycle = 255;
  sps.frameMbsOnly = frameMbsOnly;
  return sps;
}

class SpsParsing : public testing::TestWithParam<SpsFields> {};

TEST_P(SpsParsing, GivesTheFieldsOfTheSliceHeader) {
  const SpsFields& written = GetParam();
  const Bytes rbsp = SpsRbsp(written);
  const std::optional<AvcSps> sps = ParseSps(rbsp.data(), rbsp.size());
  // Stops here on a refusal, as the lines below dereference the optional.
  ASSERT_TRUE(sps);
  EXPECT_EQ(sps->id, written.id);
  EXPECT_EQ(sps->separateColourPlane, written.separateColourPlane);
  EXPECT_EQ(sps->log2MaxFrameNum, written.log2MaxFrameNum);
  EXPECT_EQ(sps->picOrderCntType, written.picOrderCntType);
  // The stream carries this width for type 0 only, so for other types there is nothing to compare.
  if (written.picOrderCntType == 0) {
    EXPECT_EQ(sps->log2MaxPicOrderCntLsb, written.log2MaxPicOrderCntLsb);
  }
  if (written.picOrderCntType == 1) {
    EXPECT_EQ(sps->deltaPicOrderAlwaysZero, written.deltaPicOrderAlwaysZero);
  }
  // Lies behind the scaling lists and the order count fields, so it also shows whether those were
  // passed by the right number of bits.
  EXPECT_EQ(sps->frameMbsOnly, written.frameMbsOnly);
}

// The first rows have no chroma or scaling fields, as profiles 66 and 77 don't carry them. Row two
// takes the upper limits: 16 bits for both widths and id 31.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SpsParsing,
    testing::Values(Sps(66, 1, false, false, 4, 2, 4, false, true),
                    Sps(77, 1, false, false, 16, 0, 16, false, false, 31),
                    Sps(77, 1, false, false, 9, 1, 4, true, true, 5),
                    Sps(100, 1, false, true, 5, 0, 7, false, false),        // High, 8 scaling lists
                    Sps(110, 0, false, true, 12, 1, 4, false, true),        // High 10, monochrome
                    Sps(122, 2, false, false, 6, 0, 12, false, false),      // High 4:2:2
                    Sps(244, 3, false, true, 7, 0, 5, false, true),         // 4:4:4, 12 scaling lists
                    Sps(244, 3, true, true, 15, 2, 4, false, false, 17)));  // separate colour planes

TEST(SpsParsing, RefusesValuesOutOfRangeAndCutShortSets) {
  // Each bad set below changes one field of this one, so a refusal can be tied to that field.
  // Profile 100 makes the chroma format part of the stream, and type 0 does the same for the order
  // count width.
  const SpsFields good = Sps(100, 1, false, true, 4, 0, 4, false, true);
  auto parse = [](const Bytes& rbsp) { return ParseSps(rbsp.data(), rbsp.size()); };
  SpsFields badId = good;
  badId.id = 32;
  SpsFields badFrameNum = good;
  badFrameNum.log2MaxFrameNum = 17;
  SpsFields badPocLsb = good;
  badPocLsb.log2MaxPicOrderCntLsb = 17;
  SpsFields badPocType = good;
  badPocType.picOrderCntType = 3;
  SpsFields badChroma = good;
  badChroma.chromaFormatIdc = 4;
  for (const SpsFields& bad : {badId, badFrameNum, badPocLsb, badPocType, badChroma}) {
    EXPECT_FALSE(parse(SpsRbsp(bad)));
  }
  const Bytes rbsp = SpsRbsp(good);
  // Shows that the unchanged set parses, so the refusals above come from the changed values.
  EXPECT_TRUE(parse(rbsp));
  EXPECT_FALSE(parse(Bytes(rbsp.begin(), rbsp.begin() + 40)));  // ends in the scaling lists
  EXPECT_FALSE(parse({}));
}

class PpsParsing : public testing::TestWithParam<PpsFields> {};

TEST_P(PpsParsing, GivesTheFieldsOfTheSliceHeader) {
  const PpsFields& written = GetParam();
  const Bytes rbsp = PpsRbsp(written);
  const std::optional<AvcPps> pps = ParsePps(rbsp.data(), rbsp.size());
  ASSERT_TRUE(pps);
  EXPECT_EQ(pps->id, written.id);
  EXPECT_EQ(pps->spsId, written.spsId);
  EXPECT_EQ(pps->bottomFieldPicOrderInFramePresent, written.bottomFieldPicOrderInFramePresent);
  // Comes after the slice group part, so a map passed by the wrong length would disturb it.
  EXPECT_EQ(pps->redundantPicCntPresent, written.redundantPicCntPresent);
}

PpsFields Pps(uint32_t id, uint32_t spsId, bool bottomPoc, uint32_t groups, uint32_t mapType,
              bool redundant) {
  PpsFields pps;
  pps.id = id;
  pps.spsId = spsId;
  pps.bottomFieldPicOrderInFramePresent = bottomPoc;
  pps.numSliceGroups = groups;
  pps.sliceGroupMapType = mapType;
  // 120 by 68 macroblocks. Map type 6 stores one group id per unit: 8 groups take 3 bits each,
  // 24480 bits or 3060 bytes, while 3 groups take 2 bits each.
  pps.picSizeInMapUnits = 8160;  // 1920x1088
  pps.redundantPicCntPresent = redundant;
  return pps;
}

// One slice group means no map at all; the other rows go through map types 0, 2, 3, 5 and 6, whose
// layouts differ.
INSTANTIATE_TEST_SUITE_P(Layouts, PpsParsing,
                         testing::Values(Pps(0, 0, false, 1, 0, false), Pps(255, 31, true, 1, 0, true),
                                         Pps(3, 1, false, 8, 0, true), Pps(4, 2, true, 4, 2, true),
                                         Pps(5, 3, false, 2, 3, true), Pps(6, 4, true, 2, 5, false),
                                         Pps(7, 5, false, 8, 6, true), Pps(8, 6, true, 3, 6, true)));

TEST(PpsParsing, RefusesValuesOutOfRangeAndCutShortSets) {
  auto parse = [](const Bytes& rbsp) { return ParsePps(rbsp.data(), rbsp.size()); };
  // Each of the four sets goes one past a limit: id 255, SPS id 31, 8 groups, map type 6. The last
  // needs two groups, since with one the type would not be written.
  EXPECT_FALSE(parse(PpsRbsp(Pps(256, 0, false, 1, 0, false))));
  EXPECT_FALSE(parse(PpsRbsp(Pps(0, 32, false, 1, 0, false))));
  EXPECT_FALSE(parse(PpsRbsp(Pps(0, 0, false, 9, 0, false))));
  EXPECT_FALSE(parse(PpsRbsp(Pps(0, 0, false, 2, 7, false))));
  const Bytes explicitMap = PpsRbsp(Pps(7, 5, false, 8, 6, true));
  // The map alone takes 3060 bytes, so 1000 bytes end well inside it.
  EXPECT_FALSE(parse(Bytes(explicitMap.begin(), explicitMap.begin() + 1000)));  // ends in slice_group_id
}

TEST(AvcParameterSets, NewerSetReplacesOlderAndUnknownIdsGiveNothing) {
  AvcParameterSets sets;
  AvcSps sps;
  sps.id = 3;
  sps.log2MaxFrameNum = 5;
  sets.Store(sps);
  sps.log2MaxFrameNum = 9;
  sets.Store(sps);
  // Checked first because the next line dereferences the pointer.
  ASSERT_NE(sets.FindSps(3), nullptr);
  EXPECT_EQ(sets.FindSps(3)->log2MaxFrameNum, 9u);
  // Id 2 is legal but was not stored, while 32 is one past the largest legal SPS id. Both have to
  // give null.
  EXPECT_EQ(sets.FindSps(2), nullptr);
  EXPECT_EQ(sets.FindSps(32), nullptr);
  EXPECT_EQ(sets.FindPps(0), nullptr);
  EXPECT_EQ(sets.FindPps(0xFFFFFFFFu), nullptr);
}

}  // namespace
}  // namespace avctest
