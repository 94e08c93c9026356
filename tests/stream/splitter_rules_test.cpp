// Where access units begin, on streams built field by field: every comparison of
// clause 7.4.1.2.4, the NAL unit types of clause 7.4.1.2.3, the cases where FFmpeg's
// parser cuts otherwise, and the placement of zero bytes. Every case is checked in
// every packet cutting.
#include <gtest/gtest.h>

#include "chunked_split.h"
#include "ffmpeg_h264_parser.h"

namespace avctest {
namespace {

const Chunking kAllChunkings[] = {kWhole, kPages, kSingleBytes, kRandom};

void ExpectUnitsInEveryCutting(const ExpectedStream& stream) {
  for (const Chunking& chunking : kAllChunkings) {
    EXPECT_EQ(SplitInChunks(stream.bytes(), chunking), stream.units()) << chunking.name;
  }
}

std::vector<Bytes> FfmpegUnits(const Bytes& stream) {
  return TrimZeros(qdxplay::SplitWithFfmpeg(stream.data(), stream.size(), 4096));
}

// Two slices, the second changed by one field of clause 7.4.1.2.4. The first slice
// starts at macroblock 30; the second starts further on when it should begin a new
// picture and further back when it should not, so that neither answer could come from
// first_mb_in_slice alone: the fields have to be read through the parameter sets.
struct PictureBoundaryCase {
  const char* name;
  SpsFields sps;
  PpsFields pps;
  SliceFields first;
  SliceFields second;
  bool newPicture;
};

SpsFields FieldSps() {
  SpsFields sps;
  sps.frameMbsOnly = false;
  return sps;
}

SpsFields PocType1Sps(bool alwaysZero) {
  SpsFields sps;
  sps.picOrderCntType = 1;
  sps.deltaPicOrderAlwaysZero = alwaysZero;
  return sps;
}

SpsFields PocType2Sps() {
  SpsFields sps;
  sps.picOrderCntType = 2;
  return sps;
}

SpsFields HighSps(uint32_t profileIdc, uint32_t chromaFormatIdc, bool separatePlanes) {
  SpsFields sps;
  sps.profileIdc = profileIdc;
  sps.chromaFormatIdc = chromaFormatIdc;
  sps.separateColourPlane = separatePlanes;
  sps.scalingMatrix = true;
  sps.log2MaxFrameNum = 16;
  sps.log2MaxPicOrderCntLsb = 16;
  return sps;
}

PpsFields BottomPocPps() {
  PpsFields pps;
  pps.bottomFieldPicOrderInFramePresent = true;
  return pps;
}

PpsFields SliceGroupPps(uint32_t mapType) {
  PpsFields pps;
  pps.numSliceGroups = 3;
  pps.sliceGroupMapType = mapType;
  pps.redundantPicCntPresent = true;
  return pps;
}

SliceFields Slice(uint32_t frameNum = 0, uint32_t pocLsb = 0) {
  SliceFields slice;
  slice.firstMbInSlice = 30;
  slice.frameNum = frameNum;
  slice.picOrderCntLsb = pocLsb;
  return slice;
}

template <class Change>
SliceFields Changed(SliceFields slice, Change change) {
  change(slice);
  return slice;
}

SliceFields Idr(uint32_t idrPicId) {
  SliceFields slice = Slice();
  slice.nalType = 5;
  slice.nalRefIdc = 3;
  slice.idrPicId = idrPicId;
  return slice;
}

SliceFields Field(bool bottom) {
  SliceFields slice = Slice();
  slice.fieldPic = true;
  slice.bottomField = bottom;
  return slice;
}

// clang-format off
const PictureBoundaryCase kPictureBoundaryCases[] = {
    {"same fields", {}, {}, Slice(), Slice(), false},
    {"frame_num", {}, {}, Slice(0), Slice(1), true},
    {"pic_order_cnt_lsb", {}, {}, Slice(0, 0), Slice(0, 2), true},
    {"nal_ref_idc becomes 0", {}, {}, Slice(), Changed(Slice(), [](SliceFields& s) { s.nalRefIdc = 0; }), true},
    {"nal_ref_idc 2 to 1", {}, {}, Slice(), Changed(Slice(), [](SliceFields& s) { s.nalRefIdc = 1; }), false},
    {"IdrPicFlag", {}, {}, Idr(0), Changed(Slice(), [](SliceFields& s) { s.nalRefIdc = 3; }), true},
    {"idr_pic_id", {}, {}, Idr(0), Idr(1), true},
    {"same idr_pic_id", {}, {}, Idr(4), Idr(4), false},
    {"delta_pic_order_cnt_bottom", {}, BottomPocPps(), Slice(),
     Changed(Slice(), [](SliceFields& s) { s.deltaPicOrderCntBottom = -1; }), true},
    {"field_pic_flag", FieldSps(), {}, Slice(), Field(false), true},
    {"bottom_field_flag (PAFF)", FieldSps(), {}, Field(false), Field(true), true},
    {"same field", FieldSps(), {}, Field(true), Field(true), false},
    {"delta_pic_order_cnt[0]", PocType1Sps(false), BottomPocPps(), Slice(),
     Changed(Slice(), [](SliceFields& s) { s.deltaPicOrderCnt[0] = 2; }), true},
    {"delta_pic_order_cnt[1]", PocType1Sps(false), BottomPocPps(), Slice(),
     Changed(Slice(), [](SliceFields& s) { s.deltaPicOrderCnt[1] = -2; }), true},
    {"poc type 1, same deltas", PocType1Sps(false), BottomPocPps(),
     Changed(Slice(), [](SliceFields& s) { s.deltaPicOrderCnt[1] = 5; }),
     Changed(Slice(), [](SliceFields& s) { s.deltaPicOrderCnt[1] = 5; }), false},
    {"poc type 1 without deltas", PocType1Sps(true), {}, Slice(), Slice(), false},
    {"poc type 2, same frame_num", PocType2Sps(), {}, Slice(3), Slice(3), false},
    {"poc type 2, frame_num", PocType2Sps(), {}, Slice(3), Slice(4), true},
    {"High, scaling lists, 16-bit frame_num", HighSps(100, 1, false), {}, Slice(40000, 60000),
     Slice(40000, 60000), false},
    {"High, scaling lists, frame_num", HighSps(100, 1, false), {}, Slice(40000), Slice(40001), true},
    {"4:4:4, separate colour planes", HighSps(244, 3, true), {}, Slice(7),
     Changed(Slice(7), [](SliceFields& s) { s.colourPlaneId = 2; }), false},
    {"4:4:4, separate colour planes, frame_num", HighSps(244, 3, true), {}, Slice(7), Slice(8), true},
    {"slice groups, map type 0", {}, SliceGroupPps(0), Slice(), Slice(), false},
    {"slice groups, map type 2", {}, SliceGroupPps(2), Slice(), Slice(1), true},
    {"slice groups, map type 4", {}, SliceGroupPps(4), Slice(), Slice(), false},
    {"slice groups, map type 6", {}, SliceGroupPps(6), Slice(), Slice(), false},
    {"slice groups, map type 6, frame_num", {}, SliceGroupPps(6), Slice(), Slice(1), true},
};
// clang-format on

class PictureBoundary : public testing::TestWithParam<PictureBoundaryCase> {};

TEST_P(PictureBoundary, FollowsClause7_4_1_2_4) {
  const PictureBoundaryCase& c = GetParam();
  SliceFields second = c.second;
  second.firstMbInSlice = c.newPicture ? 60 : 0;
  ExpectedStream stream;
  stream.NewUnit().Add(SpsNal(c.sps)).Add(PpsNal(c.pps)).Add(SliceNal(c.first, c.sps, c.pps));
  if (c.newPicture) stream.NewUnit();
  stream.Add(SliceNal(second, c.sps, c.pps));
  ExpectUnitsInEveryCutting(stream);
}

INSTANTIATE_TEST_SUITE_P(Fields, PictureBoundary, testing::ValuesIn(kPictureBoundaryCases),
                         [](const testing::TestParamInfo<PictureBoundaryCase>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// Long runs of zero bits in slice headers put emulation prevention bytes among the
// fields, at other places in each slice: they must be skipped for the slices to read as
// the same picture (the second one starts further back, so only the fields can tell).
TEST(SliceHeaderFields, AreReadAcrossEmulationPreventionBytes) {
  SpsFields sps;
  sps.log2MaxFrameNum = 16;
  sps.log2MaxPicOrderCntLsb = 16;
  const PpsFields pps;
  SliceFields first = Slice(0, 0);
  first.firstMbInSlice = 30;
  SliceFields second = first;
  second.firstMbInSlice = 1;
  const Bytes firstNal = SliceNal(first, sps, pps);
  ASSERT_EQ(firstNal[9], 0x03) << "the first slice header holds an emulation prevention byte";
  ExpectedStream stream;
  stream.NewUnit().Add(SpsNal(sps)).Add(PpsNal(pps)).Add(firstNal).Add(SliceNal(second, sps, pps));
  stream.NewUnit().Add(SliceNal(Slice(1, 0), sps, pps));
  ExpectUnitsInEveryCutting(stream);
}

// Slices of one picture are mostly told apart by comparing their header bits; a new
// parameter set changes what those bits mean, so the headers after it are read anew.
// Here the PPS that comes with the second picture adds delta_pic_order_cnt_bottom, and
// only that field tells the third picture from the second.
TEST(SliceHeaderFields, AreReadAgainUnderNewParameterSets) {
  const SpsFields sps;
  const PpsFields before;
  const PpsFields after = BottomPocPps();
  auto slice = [&](uint32_t firstMb, int32_t deltaBottom, const PpsFields& pps) {
    SliceFields fields = Slice(0, 0);
    fields.firstMbInSlice = firstMb;
    fields.deltaPicOrderCntBottom = deltaBottom;
    return SliceNal(fields, sps, pps);
  };
  ExpectedStream stream;
  stream.NewUnit().Add(SpsNal(sps)).Add(PpsNal(before)).Add(slice(0, 0, before));
  stream.NewUnit().Add(PpsNal(after)).Add(slice(0, 5, after)).Add(slice(10, 5, after));
  stream.NewUnit().Add(slice(20, 0, after));
  ExpectUnitsInEveryCutting(stream);
}

// A picture of two slices, then the NAL unit of the given type, then the next picture.
struct NalTypeCase {
  uint8_t headerByte;
  bool beginsUnit;
};

class NalUnitAfterPicture : public testing::TestWithParam<NalTypeCase> {};

TEST_P(NalUnitAfterPicture, BeginsAUnitOnlyForTheTypesOfClause7_4_1_2_3) {
  const SpsFields sps;
  const PpsFields pps;
  Bytes nal;
  // clang-format off
  switch (GetParam().headerByte & 0x1F) {
    case 7: nal = SpsNal(sps); break;
    case 8: nal = PpsNal(pps); break;
    default: nal = NalUnit(GetParam().headerByte, {0x10, 0x22, 0x80}); break;
  }
  // clang-format on
  SliceFields next = Slice(1);
  ExpectedStream stream;
  stream.NewUnit().Add(SpsNal(sps)).Add(PpsNal(pps)).Add(SliceNal(Slice(), sps, pps));
  if (GetParam().beginsUnit) stream.NewUnit();
  stream.Add(nal);
  if (!GetParam().beginsUnit) stream.NewUnit();
  stream.Add(SliceNal(next, sps, pps));
  ExpectUnitsInEveryCutting(stream);
}

INSTANTIATE_TEST_SUITE_P(
    Types, NalUnitAfterPicture,
    testing::Values(NalTypeCase{0x06, true}, NalTypeCase{0x67, true}, NalTypeCase{0x68, true},
                    NalTypeCase{0x09, true}, NalTypeCase{0x6E, true}, NalTypeCase{0x6F, true},
                    NalTypeCase{0x10, true}, NalTypeCase{0x11, true}, NalTypeCase{0x12, true},
                    NalTypeCase{0x0A, false}, NalTypeCase{0x0B, false}, NalTypeCase{0x0C, false},
                    NalTypeCase{0x6D, false}, NalTypeCase{0x13, false}, NalTypeCase{0x74, false},
                    NalTypeCase{0x00, false}, NalTypeCase{0x1F, false}),
    [](const testing::TestParamInfo<NalTypeCase>& info) {
      return "type" + std::to_string(info.param.headerByte & 0x1F);
    });

TEST(AccessUnitStart, OnlyTheFirstNonVclUnitAfterAPictureBeginsTheNext) {
  const SpsFields sps;
  const PpsFields pps;
  ExpectedStream stream;
  stream.NewUnit()
      .Add(NalUnit(0x09, {0x10}))
      .Add(SpsNal(sps))
      .Add(PpsNal(pps))
      .Add(SliceNal(Slice(), sps, pps));
  stream.NewUnit().Add(NalUnit(0x09, {0x30})).Add(NalUnit(0x06, {0x05, 0x01, 0x40, 0x80}));
  stream.Add(SpsNal(sps)).Add(PpsNal(pps)).Add(SliceNal(Slice(1), sps, pps));
  ExpectUnitsInEveryCutting(stream);
}

// NAL units without a picture stay with the picture after them, a delimiter between them
// included, as in FFmpeg's units: the parameter sets that the decoder feeds ahead of a stream
// that begins with a delimiter (at its start and after every reset) reach the decoder with the
// stream's first picture, and so do parameter sets sent ahead of a later delimiter.
TEST(AccessUnitStart, UnitsWithoutPictureStayWithTheNextPictureAcrossADelimiter) {
  const SpsFields sps;
  const PpsFields pps;
  const Bytes sei = NalUnit(0x06, {0x05, 0x01, 0x40, 0x80});
  ExpectedStream stream;
  stream.NewUnit().Add(SpsNal(sps)).Add(PpsNal(pps)).Add(sei).Add(NalUnit(0x09, {0x10}));
  stream.Add(SliceNal(Slice(), sps, pps));
  stream.NewUnit().Add(NalUnit(0x09, {0x30})).Add(SliceNal(Slice(1), sps, pps));
  stream.NewUnit()
      .Add(SpsNal(sps))
      .Add(PpsNal(pps))
      .Add(NalUnit(0x09, {0x10}))
      .Add(SliceNal(Slice(2), sps, pps));
  ExpectUnitsInEveryCutting(stream);
  EXPECT_EQ(FfmpegUnits(stream.bytes()), TrimZeros(stream.units()));
}

// A delimiter begins every access unit: a second one ends the unit before it, picture or not.
TEST(AccessUnitStart, ASecondDelimiterBeginsAUnitEvenWithoutPicture) {
  const SpsFields sps;
  const PpsFields pps;
  const Bytes sei = NalUnit(0x06, {0x05, 0x01, 0x40, 0x80});
  ExpectedStream stream;
  stream.NewUnit().Add(SpsNal(sps)).Add(PpsNal(pps)).Add(NalUnit(0x09, {0x10})).Add(sei);
  stream.NewUnit().Add(NalUnit(0x09, {0x10})).Add(sei);
  stream.NewUnit().Add(NalUnit(0x09, {0x10})).Add(SliceNal(Slice(), sps, pps));
  ExpectUnitsInEveryCutting(stream);
}

// The decoder's end-of-stream marker is a delimiter without payload: it completes the unit
// before it, picture or not, when more bytes follow it as when the input ends there.
TEST(AccessUnitStart, TheEndOfStreamMarkerCompletesAUnitWithoutPicture) {
  const SpsFields sps;
  const PpsFields pps;
  const Bytes parameterSets = Concat({SpsNal(sps), PpsNal(pps)});
  const Bytes picture = Concat({NalUnit(0x09, {0x10}), SliceNal(Slice(), sps, pps)});
  const std::vector<Bytes> expected = {parameterSets, picture};
  for (const Chunking& chunking : kAllChunkings) {
    EXPECT_EQ(SplitInChunks(Concat({parameterSets, kEndOfStreamMarker, picture}), chunking), expected)
        << chunking.name;
  }
  // Without the end of the input, the marker's last byte could still be a delimiter's header.
  AvcAccessUnitSplitter splitter;
  splitter.Push(parameterSets.data(), parameterSets.size());
  splitter.Push(kEndOfStreamMarker.data(), kEndOfStreamMarker.size());
  EXPECT_FALSE(splitter.HasUnit());
  splitter.EndOfInput();
  EXPECT_EQ(TakeUnits(splitter), std::vector<Bytes>{parameterSets});
}

TEST(AccessUnitStart, SliceDataPartitionsStayWithTheirPicture) {
  const SpsFields sps;
  const PpsFields pps;
  SliceFields partitionA = Slice();
  partitionA.nalType = 2;
  SliceFields nextA = Slice(1);
  nextA.nalType = 2;
  ExpectedStream stream;
  stream.NewUnit().Add(SpsNal(sps)).Add(PpsNal(pps)).Add(SliceNal(partitionA, sps, pps));
  stream.Add(NalUnit(0x43, {0x81, 0x40})).Add(NalUnit(0x44, {0x81, 0x40}));  // partitions B and C
  stream.NewUnit().Add(SliceNal(nextA, sps, pps));
  ExpectUnitsInEveryCutting(stream);
}

// Zero bytes between NAL units: a four-byte start code's zero_byte goes with the unit
// it begins, every zero before it stays with the unit before.
TEST(AccessUnitStart, ZeroBytesBetweenUnits) {
  const SpsFields sps;
  const PpsFields pps;
  Bytes threeByteSlice = NalUnit(0x41, SliceRbsp(Slice(1), sps, pps), false);
  ExpectedStream stream;
  stream.NewUnit().Add(SpsNal(sps)).Add(PpsNal(pps)).Add(SliceNal(Slice(), sps, pps)).Add({0, 0, 0});
  stream.NewUnit().Add(SliceNal(Slice(2), sps, pps));
  stream.NewUnit().Add(threeByteSlice);
  ExpectUnitsInEveryCutting(stream);
}

// Redundant coded pictures (redundant_pic_cnt > 0) belong to the access unit of their
// primary picture. FFmpeg's parser, which tells pictures apart by first_mb_in_slice
// only, cuts before a redundant picture's first slice.
TEST(ClauseOverFfmpeg, RedundantPictureStaysInItsAccessUnit) {
  const SpsFields sps;
  PpsFields pps;
  pps.redundantPicCntPresent = true;
  SliceFields primary = Slice(0, 0);
  primary.firstMbInSlice = 0;
  SliceFields second = primary;
  second.firstMbInSlice = 50;
  SliceFields redundant = primary;
  redundant.redundantPicCnt = 1;
  ExpectedStream stream;
  stream.NewUnit().Add(SpsNal(sps)).Add(PpsNal(pps)).Add(SliceNal(primary, sps, pps));
  stream.Add(SliceNal(second, sps, pps)).Add(SliceNal(redundant, sps, pps));
  SliceFields next = Slice(1, 2);
  next.firstMbInSlice = 0;
  stream.NewUnit().Add(SliceNal(next, sps, pps));
  ExpectUnitsInEveryCutting(stream);

  ExpectedStream ffmpegCut;
  ffmpegCut.NewUnit()
      .Add(SpsNal(sps))
      .Add(PpsNal(pps))
      .Add(SliceNal(primary, sps, pps))
      .Add(SliceNal(second, sps, pps));
  ffmpegCut.NewUnit().Add(SliceNal(redundant, sps, pps));
  ffmpegCut.NewUnit().Add(SliceNal(next, sps, pps));
  EXPECT_EQ(FfmpegUnits(stream.bytes()), TrimZeros(ffmpegCut.units()));
}

// Arbitrary slice order (Baseline): the slices of one picture come in any order of
// first_mb_in_slice. FFmpeg's parser cuts wherever first_mb_in_slice goes back.
TEST(ClauseOverFfmpeg, ArbitrarySliceOrderStaysOnePicture) {
  const SpsFields sps;
  const PpsFields pps;
  auto slice = [&](uint32_t frameNum, uint32_t firstMb) {
    SliceFields fields = Slice(frameNum, 2 * frameNum);
    fields.firstMbInSlice = firstMb;
    return SliceNal(fields, sps, pps);
  };
  ExpectedStream stream;
  stream.NewUnit().Add(SpsNal(sps)).Add(PpsNal(pps)).Add(slice(0, 50)).Add(slice(0, 0)).Add(slice(0, 25));
  stream.NewUnit().Add(slice(1, 75));
  ExpectUnitsInEveryCutting(stream);

  ExpectedStream ffmpegCut;
  ffmpegCut.NewUnit().Add(SpsNal(sps)).Add(PpsNal(pps)).Add(slice(0, 50));
  ffmpegCut.NewUnit().Add(slice(0, 0)).Add(slice(0, 25)).Add(slice(1, 75));
  EXPECT_EQ(FfmpegUnits(stream.bytes()), TrimZeros(ffmpegCut.units()));
}

// Prefix NAL units (type 14) and subset SPS (type 15) of scalable or multiview streams
// begin the next access unit; FFmpeg's parser leaves them with the unit before.
TEST(ClauseOverFfmpeg, PrefixNalUnitBeginsTheNextAccessUnit) {
  const SpsFields sps;
  const PpsFields pps;
  ExpectedStream stream;
  stream.NewUnit().Add(SpsNal(sps)).Add(PpsNal(pps)).Add(SliceNal(Slice(), sps, pps));
  stream.NewUnit().Add(NalUnit(0x6E, {0x80, 0x20, 0x04, 0x80})).Add(SliceNal(Slice(1, 2), sps, pps));
  ExpectUnitsInEveryCutting(stream);

  ExpectedStream ffmpegCut;
  ffmpegCut.NewUnit().Add(SpsNal(sps)).Add(PpsNal(pps)).Add(SliceNal(Slice(), sps, pps));
  ffmpegCut.Add(NalUnit(0x6E, {0x80, 0x20, 0x04, 0x80}));
  ffmpegCut.NewUnit().Add(SliceNal(Slice(1, 2), sps, pps));
  EXPECT_EQ(FfmpegUnits(stream.bytes()), TrimZeros(ffmpegCut.units()));
}

// Where both rules give the same cut: field pictures, each its own access unit.
TEST(ClauseAndFfmpeg, FieldPicturesAgree) {
  const SpsFields sps = FieldSps();
  const PpsFields pps;
  ExpectedStream stream;
  stream.NewUnit().Add(SpsNal(sps)).Add(PpsNal(pps));
  for (uint32_t frame = 0; frame < 3; ++frame) {
    for (bool bottom : {false, true}) {
      if (frame > 0 || bottom) stream.NewUnit();
      for (uint32_t firstMb : {0u, 40u}) {
        SliceFields slice = Field(bottom);
        slice.frameNum = frame;
        slice.picOrderCntLsb = 4 * frame + (bottom ? 1 : 0);
        slice.firstMbInSlice = firstMb;
        stream.Add(SliceNal(slice, sps, pps));
      }
    }
  }
  ExpectUnitsInEveryCutting(stream);
  EXPECT_EQ(FfmpegUnits(stream.bytes()), TrimZeros(stream.units()));
}

}  // namespace
}  // namespace avctest
