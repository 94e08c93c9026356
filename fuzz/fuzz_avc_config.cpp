// Fuzzes the avcC conversion with arbitrary configuration bytes. Besides memory
// errors (the sanitizers), every record made is checked: a well-formed record whose
// counts and lengths the fields can hold, made only of units of the input, with the
// header bytes of its first SPS.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "stream/avc_decoder_config.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "avcC record check failed: %s\n", what);
  std::abort();
}

bool OccursIn(const uint8_t* haystack, size_t haystackSize, const uint8_t* needle, size_t needleSize) {
  if (needleSize > haystackSize) return false;
  for (size_t i = 0; i + needleSize <= haystackSize; ++i)
    if (std::memcmp(haystack + i, needle, needleSize) == 0) return true;
  return false;
}

struct UnitView {
  const uint8_t* bytes;
  size_t length;
};

// Reads `count` length-prefixed units of NAL type `type` from the record at pos.
std::vector<UnitView> ReadUnits(const uint8_t* record, size_t size, size_t& pos, unsigned count,
                                uint8_t type) {
  std::vector<UnitView> units;
  for (unsigned i = 0; i < count; ++i) {
    Check(pos + 2 <= size, "length prefix inside the record");
    const size_t length = size_t(record[pos]) << 8 | record[pos + 1];
    pos += 2;
    Check(length >= 1 && pos + length <= size, "unit inside the record");
    Check((record[pos] & 0x1F) == type, "unit of the announced type");
    units.push_back({record + pos, length});
    pos += length;
  }
  return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  // A copy of exactly the input's size, so that any read past the blob is caught.
  std::vector<uint8_t> blob(data, data + size);
  CodecConfigSet set{};
  set.blob[0] = blob.data();
  set.blobSize[0] = int32_t(size);

  uint8_t* record = nullptr;
  int32_t recordSize = 0;
  if (!BuildAvcDecoderConfig(&set, &record, &recordSize)) {
    Check(record == nullptr && recordSize == 0, "nothing stored on failure");
    return 0;
  }
  Check(record != nullptr && recordSize >= 7, "a record of at least 7 bytes");
  const size_t length = size_t(recordSize);
  Check(record[0] == 1 && record[4] == 0xFF && (record[5] & 0xE0) == 0xE0, "fixed header bits");

  size_t pos = 6;
  const std::vector<UnitView> sps = ReadUnits(record, length, pos, record[5] & 0x1F, 7);
  Check(!sps.empty(), "at least one SPS");
  Check(pos < length, "PPS count inside the record");
  const unsigned ppsCount = record[pos++];
  const std::vector<UnitView> pps = ReadUnits(record, length, pos, ppsCount, 8);
  Check(!pps.empty(), "at least one PPS");
  Check(pos == length, "record ends after the last PPS");

  Check(sps[0].length >= 4 && std::memcmp(record + 1, sps[0].bytes + 1, 3) == 0, "header from the first SPS");
  for (const std::vector<UnitView>* units : {&sps, &pps})
    for (const UnitView& unit : *units)
      Check(OccursIn(data, size, unit.bytes, unit.length), "unit from the input");

  delete[] record;
  return 0;
}
