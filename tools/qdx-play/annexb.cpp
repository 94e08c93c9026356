#include "annexb.h"

namespace qdxplay {
namespace {

constexpr uint8_t kStartCode[] = {0, 0, 0, 1};

void AppendNalUnit(const uint8_t* nal, size_t size, std::vector<uint8_t>* out) {
  out->insert(out->end(), kStartCode, kStartCode + sizeof kStartCode);
  out->insert(out->end(), nal, nal + size);
}

// Reads `count` parameter sets, each behind a 16-bit big-endian length, from record[*pos].
bool ReadParameterSets(const std::vector<uint8_t>& record, size_t* pos, int count,
                       std::vector<uint8_t>* out) {
  for (int i = 0; i < count; ++i) {
    if (*pos + 2 > record.size()) return false;
    const size_t length = size_t(record[*pos]) << 8 | record[*pos + 1];
    *pos += 2;
    if (length > record.size() - *pos) return false;
    AppendNalUnit(record.data() + *pos, length, out);
    *pos += length;
  }
  return true;
}

}  // namespace

bool IsAvcConfigurationRecord(const std::vector<uint8_t>& configuration) {
  // An Annex B configuration starts with a start code (a zero byte); avcC with version 1.
  return !configuration.empty() && configuration[0] == 1;
}

bool AvcConfigurationToAnnexB(const std::vector<uint8_t>& record, std::vector<uint8_t>* parameterSets,
                              int* nalLengthSize) {
  // version, profile, compatibility, level, 6 bits reserved + length size - 1,
  // 3 bits reserved + SPS count, the SPSs, PPS count, the PPSs (anything after is not needed).
  constexpr size_t kHeaderSize = 6;
  if (!IsAvcConfigurationRecord(record) || record.size() < kHeaderSize) return false;
  std::vector<uint8_t> sets;
  size_t pos = 5;
  const int spsCount = record[pos++] & 0x1F;
  if (!ReadParameterSets(record, &pos, spsCount, &sets)) return false;
  if (pos >= record.size()) return false;
  const int ppsCount = record[pos++];
  if (!ReadParameterSets(record, &pos, ppsCount, &sets)) return false;
  *parameterSets = std::move(sets);
  *nalLengthSize = (record[4] & 0x03) + 1;
  return true;
}

bool LengthPrefixedToAnnexB(const uint8_t* data, size_t size, int nalLengthSize, std::vector<uint8_t>* out) {
  if (nalLengthSize < 1 || nalLengthSize > 4) return false;
  std::vector<uint8_t> converted;
  converted.reserve(size + size / 16);
  size_t pos = 0;
  while (pos < size) {
    if (size - pos < size_t(nalLengthSize)) return false;
    size_t length = 0;
    for (int i = 0; i < nalLengthSize; ++i) length = length << 8 | data[pos++];
    if (length > size - pos) return false;
    AppendNalUnit(data + pos, length, &converted);
    pos += length;
  }
  *out = std::move(converted);
  return true;
}

}  // namespace qdxplay
