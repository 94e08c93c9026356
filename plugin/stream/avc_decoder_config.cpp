#include "stream/avc_decoder_config.h"

#include <cstring>
#include <new>
#include <vector>

#include "stream/avc_nal_unit.h"

namespace {

// What the record's fields can hold: the SPS count has five bits, the PPS count
// eight, and every unit length a two-byte prefix.
constexpr size_t kMaxSpsCount = 31;
constexpr size_t kMaxPpsCount = 255;
constexpr int32_t kMaxUnitLength = 0xFFFF;

// The record copies profile_idc, the constraint flags and level_idc from bytes 1..3
// of the first SPS unit.
constexpr int32_t kMinFirstSpsLength = 4;

constexpr int32_t kRecordSlack = 128;  // allocated behind the record, never written

struct Unit {
  int32_t offset;  // of the NAL header byte within the blob
  int32_t length;
};

struct ParameterSets {
  std::vector<Unit> sps;
  std::vector<Unit> pps;
};

// Length of the start code at pos (4 for 00 00 00 01, 3 for 00 00 01), or 0. Only
// tried while more than five bytes remain, so that a start code is always followed
// by its NAL header byte and more.
int32_t StartCodeAt(const uint8_t* blob, int32_t size, int32_t pos) {
  if (pos >= size - 5) return 0;
  if (blob[pos] != 0 || blob[pos + 1] != 0) return 0;
  if (blob[pos + 2] == 1) return 3;
  if (blob[pos + 2] == 0 && blob[pos + 3] == 1) return 4;
  return 0;
}

// Every SPS and PPS unit of the blob, in order: from its header byte to the byte
// before the next start code (or the end of the blob), zero bytes in front of that
// start code beyond its own included. Units of other types are passed over.
ParameterSets FindParameterSets(const uint8_t* blob, int32_t size) {
  ParameterSets sets;
  std::vector<Unit>* open = nullptr;  // the list whose last unit is still growing
  int32_t pos = 0;
  while (pos < size) {
    if (const int32_t startCode = StartCodeAt(blob, size, pos)) {
      const int32_t header = pos + startCode;
      const uint8_t type = AvcNalTypeOf(blob[header]);
      if (type == kAvcNalSps || type == kAvcNalPps) {
        open = type == kAvcNalSps ? &sets.sps : &sets.pps;
        open->push_back({header, 0});
        pos = header;
      } else {
        open = nullptr;
        pos = header + 1;
        continue;
      }
    }
    if (open) ++open->back().length;
    ++pos;
  }
  return sets;
}

// The units that the record can carry: the first `limit` of those whose length fits
// the two-byte prefix.
std::vector<Unit> KeepRepresentable(const std::vector<Unit>& units, size_t limit) {
  std::vector<Unit> kept;
  for (const Unit& unit : units) {
    if (kept.size() == limit) break;
    if (unit.length <= kMaxUnitLength) kept.push_back(unit);
  }
  return kept;
}

uint8_t* WriteUnits(uint8_t* out, const uint8_t* blob, const std::vector<Unit>& units) {
  for (const Unit& unit : units) {
    *out++ = uint8_t(unit.length >> 8);
    *out++ = uint8_t(unit.length);
    std::memcpy(out, blob + unit.offset, size_t(unit.length));
    out += unit.length;
  }
  return out;
}

int64_t UnitsBytes(const std::vector<Unit>& units) {
  int64_t bytes = 0;
  for (const Unit& unit : units) bytes += 2 + unit.length;
  return bytes;
}

}  // namespace

bool BuildAvcDecoderConfig(const CodecConfigSet* configSet, uint8_t** record, int32_t* recordSize) {
  if (!configSet || !record || !recordSize) return false;
  const uint8_t* blob = configSet->blob[0];
  const int32_t blobSize = configSet->blobSize[0];
  if (blobSize <= 0 || !blob) return false;

  const ParameterSets found = FindParameterSets(blob, blobSize);
  const std::vector<Unit> sps = KeepRepresentable(found.sps, kMaxSpsCount);
  const std::vector<Unit> pps = KeepRepresentable(found.pps, kMaxPpsCount);
  if (sps.empty() || pps.empty() || sps.front().length < kMinFirstSpsLength) return false;

  // At most 31 + 255 units of at most 65535 bytes: far below 2^31.
  const int64_t length = 7 + UnitsBytes(sps) + UnitsBytes(pps);
  uint8_t* buffer = new (std::nothrow) uint8_t[size_t(length + kRecordSlack)];
  if (!buffer) return false;

  const uint8_t* firstSps = blob + sps.front().offset;
  uint8_t* out = buffer;
  *out++ = 1;            // configurationVersion
  *out++ = firstSps[1];  // AVCProfileIndication
  *out++ = firstSps[2];  // profile_compatibility
  *out++ = firstSps[3];  // AVCLevelIndication
  *out++ = 0xFF;         // reserved bits, lengthSizeMinusOne = 3
  *out++ = uint8_t(0xE0 | sps.size());
  out = WriteUnits(out, blob, sps);
  *out++ = uint8_t(pps.size());
  WriteUnits(out, blob, pps);

  *record = buffer;
  *recordSize = int32_t(length);
  return true;
}
