// What the splitter does with input that is not a well-formed stream: the end-of-stream
// marker, bytes outside NAL units, unknown parameter sets, cut-short slices, units that
// never end.
#include <gtest/gtest.h>

#include <random>

#include "chunked_split.h"

namespace avctest {
namespace {

const SpsFields kSps;
const PpsFields kPps;

TEST(EndOfStreamMarker, CompletesTheLastUnitAndIsNeverHandedOut) {
  const Bytes first = Concat({SpsNal(kSps), PpsNal(kPps), PictureSlice(0)});
  const Bytes second = PictureSlice(1);
  AvcAccessUnitSplitter splitter;
  splitter.Push(first.data(), first.size());
  splitter.Push(second.data(), second.size());
  EXPECT_EQ(TakeUnits(splitter), std::vector<Bytes>{first});
  splitter.Push(kEndOfStreamMarker.data(), kEndOfStreamMarker.size());
  EXPECT_EQ(TakeUnits(splitter), std::vector<Bytes>{second});

  // Bytes that still come after the marker form units of their own, without it.
  const Bytes more = Concat({SpsNal(kSps), PpsNal(kPps), PictureSlice(0)});
  splitter.Push(more.data(), more.size());
  splitter.Push(kEndOfStreamMarker.data(), kEndOfStreamMarker.size());
  EXPECT_EQ(TakeUnits(splitter), std::vector<Bytes>{more});
  EXPECT_EQ(splitter.DiscardedBytes(), kEndOfStreamMarker.size());
}

// A delimiter whose payload is zeros only is dropped as the marker is, so it completes what
// came before it even there, where a delimiter with primary_pic_type would join it: every unit
// stays a run of the stream's bytes. (Found by fuzz_avc_parser.)
TEST(EndOfStreamMarker, ADelimiterOfZerosAfterParameterSetsCompletesThem) {
  const Bytes parameterSets = Concat({SpsNal(kSps), PpsNal(kPps)});
  const Bytes picture = Concat({NalUnit(0x09, {0x10}), PictureSlice(0)});
  const Bytes zeroDelimiter = {0, 0, 0, 1, 0x09, 0x00, 0x00};
  const Bytes stream = Concat({parameterSets, zeroDelimiter, picture});
  for (const Chunking& chunking : {kWhole, kSingleBytes, kRandom}) {
    EXPECT_EQ(SplitInChunks(stream, chunking), (std::vector<Bytes>{parameterSets, picture})) << chunking.name;
  }
}

TEST(EndOfStreamMarker, CompletesAUnitWithoutPicture) {
  const Bytes parameterSetsOnly = Concat({SpsNal(kSps), PpsNal(kPps)});
  EXPECT_EQ(SplitInChunks(parameterSetsOnly, kSingleBytes), std::vector<Bytes>{parameterSetsOnly});
  EXPECT_TRUE(SplitInChunks({}, kWhole).empty());
}

TEST(OutsideNalUnits, BytesBeforeTheFirstStartCodeAreDroppedAndCounted) {
  Bytes garbage(5000);
  std::mt19937 random(7);
  for (uint8_t& byte : garbage) byte = uint8_t(2 + random() % 254);  // no zero, so no start code
  const Bytes picture = Concat({SpsNal(kSps), PpsNal(kPps), PictureSlice(0)});
  for (const Chunking& chunking : {kWhole, kSingleBytes, kRandom}) {
    AvcAccessUnitSplitter splitter;
    const Bytes stream = Concat({garbage, picture, kEndOfStreamMarker});
    size_t offset = 0;
    for (size_t size : ChunkSizes(stream.size(), chunking)) {
      splitter.Push(stream.data() + offset, size);
      offset += size;
    }
    EXPECT_EQ(TakeUnits(splitter), std::vector<Bytes>{picture}) << chunking.name;
    EXPECT_EQ(splitter.DiscardedBytes(), garbage.size()) << chunking.name;
  }
}

TEST(OutsideNalUnits, EndlessBytesWithoutStartCodeKeepNoMoreThanAFewBytes) {
  AvcAccessUnitSplitter splitter;
  const Bytes piece(4096, 0xA5);
  for (int i = 0; i < 256; ++i) splitter.Push(piece.data(), piece.size());
  EXPECT_FALSE(splitter.HasUnit());
  EXPECT_EQ(splitter.DiscardedBytes(), 256u * piece.size() - 3);
}

// Slices whose parameter sets never came are told apart by pic_parameter_set_id and
// first_mb_in_slice: a slice that does not start further on begins a new picture.
TEST(UnknownParameterSets, SlicesAreSplitByWhatCanBeRead) {
  SpsFields unsentSps;
  unsentSps.id = 9;
  PpsFields ppsOfUnsentSps;
  ppsOfUnsentSps.id = 4;
  ppsOfUnsentSps.spsId = 9;
  struct Case {
    const char* name;
    Bytes parameterSets;
    uint32_t ppsId;
  };
  SpsFields outOfRangeSps;
  outOfRangeSps.id = 40;
  PpsFields ppsOfOutOfRangeSps;
  ppsOfOutOfRangeSps.spsId = 40;
  const Case cases[] = {
      {"PPS never sent", SpsNal(kSps), 7},
      {"PPS id out of range", SpsNal(kSps), 300},
      {"SPS never sent", PpsNal(ppsOfUnsentSps), 4},
      {"SPS id out of range", Concat({SpsNal(outOfRangeSps), PpsNal(ppsOfOutOfRangeSps)}), 0},
  };
  for (const Case& c : cases) {
    auto slice = [&](uint32_t firstMb, uint32_t ppsId) {
      SliceFields fields;
      fields.firstMbInSlice = firstMb;
      fields.ppsId = ppsId;
      return SliceNal(fields, kSps, kPps);
    };
    ExpectedStream stream;
    stream.NewUnit().Add(c.parameterSets).Add(slice(0, c.ppsId)).Add(slice(10, c.ppsId));
    stream.NewUnit().Add(slice(0, c.ppsId)).Add(slice(5, c.ppsId));
    stream.NewUnit().Add(slice(6, c.ppsId + 1));
    for (const Chunking& chunking : {kWhole, kSingleBytes, kRandom}) {
      EXPECT_EQ(SplitInChunks(stream.bytes(), chunking), stream.units()) << c.name << ", " << chunking.name;
    }
  }
}

TEST(UnknownParameterSets, FullRulesOnceTheSetsArrive) {
  PpsFields late;
  late.id = 2;
  SliceFields early;
  early.ppsId = 2;
  early.firstMbInSlice = 10;
  SliceFields sameFrameFurtherBack = early;
  sameFrameFurtherBack.firstMbInSlice = 0;
  ExpectedStream stream;
  stream.NewUnit().Add(SpsNal(kSps)).Add(SliceNal(early, kSps, late));
  stream.NewUnit().Add(SliceNal(sameFrameFurtherBack, kSps, late));  // cut: still unknown
  stream.NewUnit().Add(PpsNal(late)).Add(SliceNal(early, kSps, late));
  stream.Add(SliceNal(sameFrameFurtherBack, kSps, late));  // same picture, by the clause
  EXPECT_EQ(SplitInChunks(stream.bytes(), kRandom), stream.units());
}

TEST(CutShortSlices, StayWithThePictureBeforeThem) {
  for (const Bytes& cutShort :
       {Bytes{0, 0, 0, 1, 0x41}, Bytes{0, 0, 0, 1, 0x65, 0x88}, Bytes{0, 0, 1, 0x41, 0x00, 0x00, 0x00}}) {
    ExpectedStream stream;
    stream.NewUnit().Add(SpsNal(kSps)).Add(PpsNal(kPps)).Add(PictureSlice(0)).Add(cutShort);
    stream.NewUnit().Add(PictureSlice(1));
    for (const Chunking& chunking : {kWhole, kSingleBytes}) {
      EXPECT_EQ(SplitInChunks(stream.bytes(), chunking), stream.units()) << chunking.name;
    }
  }
}

// A slice header cut short right before a four-byte start code: its fields are read
// only from its own bytes, never from the zeros that may begin the next start code,
// however the stream is cut. Incomplete, it is compared by first_mb_in_slice, which goes
// back: a new picture (read on into the zeros, it would have passed for the same one).
TEST(CutShortSlices, AreReadWithoutTheZerosOfTheNextStartCode) {
  const Bytes cutShort{0, 0, 0, 1, 0x41, 0x36};  // first_mb_in_slice 5, slice_type 0, PPS 0, then nothing
  ExpectedStream stream;
  stream.NewUnit().Add(SpsNal(kSps)).Add(PpsNal(kPps)).Add(PictureSlice(0, 20));
  stream.NewUnit().Add(cutShort);
  stream.NewUnit().Add(PictureSlice(1));
  for (const Chunking& chunking : {kWhole, kSingleBytes, kRandom}) {
    EXPECT_EQ(SplitInChunks(stream.bytes(), chunking), stream.units()) << chunking.name;
  }
}

// With the bound at 2000 bytes: a picture of many slices is handed out in pieces that
// end before a NAL unit, and a single NAL unit beyond the bound is dropped.
TEST(MemoryBound, UnitThatNeverEndsIsHandedOutInPiecesAtNalUnits) {
  constexpr size_t kBound = 2000;
  Bytes stream = Concat({SpsNal(kSps), PpsNal(kPps)});
  for (uint32_t firstMb = 0; firstMb < 200; ++firstMb) {
    const Bytes slice = PictureSlice(0, firstMb);
    stream.insert(stream.end(), slice.begin(), slice.end());
  }
  for (const Chunking& chunking : {kWhole, kPages, kRandom}) {
    const std::vector<Bytes> units = SplitInChunks(stream, chunking, kBound);
    ASSERT_GT(units.size(), 1u) << chunking.name;
    Bytes joined;
    for (const Bytes& unit : units) {
      EXPECT_LE(unit.size(), kBound) << chunking.name;
      EXPECT_EQ(Bytes(unit.begin(), unit.begin() + 4), (Bytes{0, 0, 0, 1})) << chunking.name;
      joined.insert(joined.end(), unit.begin(), unit.end());
    }
    EXPECT_EQ(joined, stream) << chunking.name;
  }
}

// The bound counts a unit's bytes as they will be once it ends: zero bytes that turn
// out to begin the next unit's start code do not count, whatever the cutting.
TEST(MemoryBound, UnitOfExactlyTheBoundIsKeptWhole) {
  const Bytes first = Concat({SpsNal(kSps), PpsNal(kPps), PictureSlice(0)});
  const Bytes second = PictureSlice(1);
  const Bytes stream = Concat({first, second});
  for (const Chunking& chunking : {kWhole, kSingleBytes, kRandom}) {
    EXPECT_EQ(SplitInChunks(stream, chunking, first.size()), (std::vector<Bytes>{first, second}))
        << chunking.name;
  }
}

TEST(MemoryBound, SingleNalUnitBeyondTheBoundIsDropped) {
  constexpr size_t kBound = 2000;
  SliceFields huge;
  huge.frameNum = 1;
  huge.picOrderCntLsb = 2;
  huge.dataBytes = 10000;
  const Bytes first = Concat({SpsNal(kSps), PpsNal(kPps), PictureSlice(0)});
  const Bytes hugeSlice = SliceNal(huge, kSps, kPps);
  const Bytes stream = Concat({first, hugeSlice, PictureSlice(2)});
  for (const Chunking& chunking : {kWhole, kPages, kSingleBytes, kRandom}) {
    AvcAccessUnitSplitter splitter(kBound);
    size_t offset = 0;
    for (size_t size : ChunkSizes(stream.size(), chunking)) {
      splitter.Push(stream.data() + offset, size);
      offset += size;
    }
    splitter.Push(kEndOfStreamMarker.data(), kEndOfStreamMarker.size());
    EXPECT_EQ(TakeUnits(splitter), (std::vector<Bytes>{first, PictureSlice(2)})) << chunking.name;
    EXPECT_EQ(splitter.DiscardedBytes(), hugeSlice.size()) << chunking.name;
  }
}

}  // namespace
}  // namespace avctest
