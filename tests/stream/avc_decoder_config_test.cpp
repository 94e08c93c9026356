// The avcC conversion: where units begin and end, the record layout, and what is
// done beyond what the record's fields can hold.
#include "stream/avc_decoder_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/stream/allocation_failure.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const Bytes kSc4 = {0, 0, 0, 1};
const Bytes kSc3 = {0, 0, 1};
const Bytes kSps = {0x67, 0x64, 0x00, 0x1F, 0xAC, 0xD9, 0x40};  // High profile, level 3.1
// Its profile and level bytes differ from those of kSps, so a record's header shows which of the
// two came first.
const Bytes kSps2 = {0x67, 0x42, 0xC0, 0x1E, 0x95};
const Bytes kPps = {0x68, 0xEB, 0xE3, 0xCB};
const Bytes kPps2 = {0x68, 0xCE, 0x06, 0xE2};
const Bytes kPps3 = {0x68, 0xCE, 0x3C, 0x80};
const Bytes kAud = {0x09, 0xF0};
const Bytes kSei = {0x06, 0x05, 0x01, 0xAA, 0x80};
const Bytes kSlice = {0x65, 0x88, 0x84, 0x00, 0x33};

// Each unit gets a 16-bit length, high byte first: 5000 bytes are written as 0x13, 0x88. The casts
// drop higher bits, so units must stay at or below 65535 bytes.
void AppendLengthPrefixed(Bytes& out, const std::vector<Bytes>& units) {
  for (const Bytes& unit : units) {
    out.push_back(uint8_t(unit.size() >> 8));
    out.push_back(uint8_t(unit.size()));
    out.insert(out.end(), unit.begin(), unit.end());
  }
}

// The record for these units: header bytes from the first SPS.
Bytes Record(const std::vector<Bytes>& sps, const std::vector<Bytes>& pps) {
  // Needs at least one SPS of four bytes or more, as bytes 1 to 3 of the first are copied into the
  // header. The SPS count shares its byte with three set bits, so two give 0xE2, while the PPS
  // count below has a whole byte.
  Bytes record = {1, sps[0][1], sps[0][2], sps[0][3], 0xFF, uint8_t(0xE0 | sps.size())};
  AppendLengthPrefixed(record, sps);
  record.push_back(uint8_t(pps.size()));
  AppendLengthPrefixed(record, pps);
  return record;
}

// Runs the conversion on slot 0; nullopt when it made no record.
std::optional<Bytes> Convert(const Bytes& blob, int32_t size) {
  CodecConfigSet set{};
  set.blob[0] = const_cast<uint8_t*>(blob.data());
  set.blobSize[0] = size;
  uint8_t* record = nullptr;
  // Neither null nor -1 is a result of a successful conversion, so the checks below show that a
  // refusal leaves both outputs as they were.
  int32_t recordSize = -1;
  if (!BuildAvcDecoderConfig(&set, &record, &recordSize)) {
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(recordSize, -1);
    return std::nullopt;
  }
  EXPECT_NE(record, nullptr);
  Bytes out(record, record + recordSize);
  // The record is an array that belongs to the caller, who must free it with delete[].
  delete[] record;
  return out;
}
std::optional<Bytes> Convert(const Bytes& blob) { return Convert(blob, int32_t(blob.size())); }

TEST(AvcDecoderConfig, OneSpsAndOnePpsGiveTheRecordByteForByte) {
  // The header takes 6 bytes, the SPS 2 + 7, the PPS count 1 and the PPS 2 + 4, which makes 22.
  const Bytes expected = {0x01, 0x64, 0x00, 0x1F, 0xFF, 0xE1, 0x00, 0x07, 0x67, 0x64, 0x00,
                          0x1F, 0xAC, 0xD9, 0x40, 0x01, 0x00, 0x04, 0x68, 0xEB, 0xE3, 0xCB};
  EXPECT_EQ(Convert(Concat({kSc4, kSps, kSc4, kPps})), expected);
}

// The expected units state where each one ends. With two zeros before a four-byte start code, the
// code takes only its own three zeros and the unit before it keeps the two, so kSps grows from 7
// to 9 bytes.
struct LayoutCase {
  const char* name;
  Bytes blob;
  std::vector<Bytes> sps;
  std::vector<Bytes> pps;
};

class AvcDecoderConfigLayoutTest : public testing::TestWithParam<LayoutCase> {};

// The two cases about the last five bytes mark the edge of the search. A three-byte start code
// with two bytes after it lies wholly in the last five and stays part of kPps, giving 4 + 5 = 9
// bytes; with three bytes after it, it begins six from the end and opens a new unit.
TEST_P(AvcDecoderConfigLayoutTest, CollectsTheUnitsInOrder) {
  EXPECT_EQ(Convert(GetParam().blob), Record(GetParam().sps, GetParam().pps));
}

const Bytes kLongPps = [] {
  Bytes unit(5000, 0xAB);  // longer than any fixed 4096-byte slot
  unit[0] = 0x68;
  return unit;
}();

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Blobs, AvcDecoderConfigLayoutTest,
    testing::Values(
        LayoutCase{"MixedThreeAndFourByteStartCodes", Concat({kSc3, kSps, kSc4, kPps, kSc3, kPps2}), {kSps},
                   {kPps, kPps2}},
        LayoutCase{"BytesBeforeTheFirstStartCodeAreSkipped", Concat({{0x12, 0x00, 0x34}, kSc3, kSps, kSc3, kPps}),
                   {kSps}, {kPps}},
        LayoutCase{"ExtraZerosBeforeAStartCodeStayInThePreviousUnit",
                   Concat({kSc4, kSps, {0, 0}, kSc4, kPps, {0}, kSc4, kPps2}), {Concat({kSps, {0, 0}})},
                   {Concat({kPps, {0}}), kPps2}},
        LayoutCase{"TwoOrThreeZerosAreAllTheStartCode", Concat({kSc4, kSps, kSc3, kPps, {0}, kSc3, kPps2}),
                   {kSps}, {kPps, kPps2}},
        LayoutCase{"OtherUnitsEndTheUnitBeforeAndAreNotCopied",
                   Concat({kSc4, kAud, kSc4, kSps, kSc4, kSei, kSc4, kPps, kSc3, kSlice, kSc4, kPps2, kSc4, kSlice}),
                   {kSps}, {kPps, kPps2}},
        LayoutCase{"StartCodeInTheLastFiveBytesIsNotRecognised", Concat({kSc4, kSps, kSc4, kPps, kSc3, {0x68, 0x01}}),
                   {kSps}, {Concat({kPps, kSc3, {0x68, 0x01}})}},
        LayoutCase{"StartCodeJustBeforeTheLastFiveBytesIsRecognised",
                   Concat({kSc4, kSps, kSc4, kPps, kSc3, {0x68, 0x01, 0x02}}), {kSps},
                   {kPps, {0x68, 0x01, 0x02}}},
        LayoutCase{"TwoSpsAndThreePpsKeepTheirOrderAndRepeats",
                   Concat({kSc4, kSps2, kSc4, kPps, kSc4, kSps, kSc4, kPps3, kSc4, kPps}), {kSps2, kSps},
                   {kPps, kPps3, kPps}},
        LayoutCase{"UnitLongerThan4096BytesIsKeptWhole", Concat({kSc4, kSps, kSc4, kLongPps, kSc4, kPps}), {kSps},
                   {kLongPps, kPps}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(AvcDecoderConfig, TwoSpsAndThreePpsGiveTheirCounts) {
  const auto record = Convert(Concat({kSc4, kSps2, kSc4, kPps, kSc4, kSps, kSc4, kPps3, kSc4, kPps}));
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)[5], 0xE2);
  // The PPS count follows the header and both SPS with their lengths: 6 + 2 + 5 + 2 + 7 = 22.
  EXPECT_EQ((*record)[6 + 2 + kSps2.size() + 2 + kSps.size()], 3);
}

TEST(AvcDecoderConfig, MakesNoRecordWithoutBothKindsOrWithoutBytes) {
  const Bytes complete = Concat({kSc4, kSps, kSc4, kPps});
  struct Case {
    const char* name;
    Bytes blob;
    int32_t size;
  };
  // A size of -2 stands for the blob's full length, which leaves 0 and -5 free to be tested as
  // sizes. In the last row a good SPS follows the short one, yet no record is made, because the
  // header needs bytes 1 to 3 of the first SPS. The finished record is refused since it contains
  // no start code.
  const Case cases[] = {
      {"no PPS", Concat({kSc4, kSps, kSc4, kSlice}), -2},
      {"no SPS", Concat({kSc4, kPps, kSc4, kSlice}), -2},
      {"only other units", Concat({kSc4, kAud, kSc4, kSlice}), -2},
      {"no start code", Bytes(64, 0x67), -2},
      {"already a configuration record", Record({kSps}, {kPps}), -2},
      {"empty slot", complete, 0},
      {"negative size", complete, -5},
      {"first SPS shorter than four bytes", Concat({kSc4, {0x67, 0x64, 0x00}, kSc4, kSps, kSc4, kPps}), -2},
  };
  for (const Case& c : cases) {
    const int32_t size = c.size == -2 ? int32_t(c.blob.size()) : c.size;
    EXPECT_EQ(Convert(c.blob, size), std::nullopt) << c.name;
  }

  // A positive size with a null pointer must be turned down before any byte is read.
  CodecConfigSet nullBlob{};
  nullBlob.blobSize[0] = 16;
  uint8_t* record = nullptr;
  int32_t recordSize = -1;
  EXPECT_FALSE(BuildAvcDecoderConfig(&nullBlob, &record, &recordSize));
  EXPECT_FALSE(BuildAvcDecoderConfig(nullptr, &record, &recordSize));
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(recordSize, -1);
}

// n distinct small units of one kind, each behind a start code.
std::vector<Bytes> NumberedUnits(uint8_t header, int n) {
  std::vector<Bytes> units;
  // The index takes two bytes so that 300 units stay distinct: 299 gives 0x2B, 0x01. The closing
  // 0x80 keeps a zero high byte from running into the start code that follows.
  for (int i = 0; i < n; ++i) units.push_back({header, 0x42, 0x00, 0x1E, uint8_t(i), uint8_t(i >> 8), 0x80});
  return units;
}
Bytes WithStartCodes(const std::vector<Bytes>& units) {
  Bytes blob;
  for (const Bytes& unit : units) blob = Concat({blob, kSc4, unit});
  return blob;
}

TEST(AvcDecoderConfig, KeepsTheFirst31SpsAndTheFirst255Pps) {
  // Both numbers exceed their fields: five bits hold at most 31 and one byte at most 255. The
  // surplus must be dropped along with its count, since 300 cut to a byte would announce 44 units.
  const std::vector<Bytes> sps = NumberedUnits(0x67, 33);
  const std::vector<Bytes> pps = NumberedUnits(0x68, 300);
  const auto record = Convert(Concat({WithStartCodes(sps), WithStartCodes(pps)}));
  const std::vector<Bytes> keptSps(sps.begin(), sps.begin() + 31);
  const std::vector<Bytes> keptPps(pps.begin(), pps.begin() + 255);
  EXPECT_EQ(record, Record(keptSps, keptPps));
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)[5], 0xFF);  // 0xE0 | 31
}

TEST(AvcDecoderConfig, LeavesOutUnitsTooLongForTheLengthPrefix) {
  // 65535 is the largest 16-bit length, and 65536 would be written as 0. The unit that is too long
  // is skipped and the ones after it are still collected.
  Bytes tooLong(65536, 0x11);
  tooLong[0] = 0x67;
  Bytes longest(65535, 0x22);
  longest[0] = 0x68;
  // The long SPS comes first: the header bytes are those of the first SPS kept.
  const auto record = Convert(Concat({kSc4, tooLong, kSc4, kSps2, kSc4, longest, kSc4, kPps}));
  EXPECT_EQ(record, Record({kSps2}, {longest, kPps}));
}

TEST(AvcDecoderConfig, ExhaustedMemoryStoresNothing) {
  CodecConfigSet set{};
  const Bytes blob = Concat({kSc4, kSps, kSc4, kPps});
  set.blob[0] = const_cast<uint8_t*>(blob.data());
  set.blobSize[0] = int32_t(blob.size());
  // The outputs start as a real address and 99, values the conversion would not produce, so any
  // store on the failing path would be noticed.
  uint8_t untouched = 0;
  uint8_t* record = &untouched;
  int32_t recordSize = 99;
  // Only nothrow allocations count towards the failure, so this hits the first one that the
  // conversion makes.
  alloc_test::ScopedNthAllocationFailure failure(1);
  EXPECT_FALSE(BuildAvcDecoderConfig(&set, &record, &recordSize));
  EXPECT_TRUE(failure.Triggered());
  EXPECT_EQ(record, &untouched);
  EXPECT_EQ(recordSize, 99);
}

}  // namespace
