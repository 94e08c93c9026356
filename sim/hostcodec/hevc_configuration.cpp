#include "hevc_configuration.h"

#include <array>
#include <climits>

#include "rbsp_reader.h"

namespace vantadec {
namespace {

constexpr unsigned kNalTypeVps = 32;
constexpr unsigned kNalTypeSps = 33;
constexpr unsigned kMaxSubLayers = 7;
constexpr unsigned kParameterSetIds = 16;
// general_profile_space to general_inbld_flag: the part of a profile_tier_level() that each
// layer with profile information has, before its level.
constexpr size_t kProfileBits = 2 + 1 + 5 + 32 + 4 + 43 + 1;
constexpr size_t kLevelBits = 8;
// An hvcC record: 21 bytes of profile and stream fields, lengthSizeMinusOne, numOfArrays.
constexpr size_t kHvccArraysOffset = 22;

struct ParameterSets {
  std::array<bool, kParameterSetIds> videoSets{};
  std::array<std::optional<SampleFormat>, kParameterSetIds> sequenceSets{};
};

// The NAL unit header: false for a unit that is damaged or of a layer other than the base
// one, which decoders skip.
bool ReadNalHeader(RbspReader& reader, unsigned* type) {
  const bool forbiddenZero = reader.Flag();
  *type = reader.Bits(6);
  const unsigned layerId = reader.Bits(6);
  const unsigned temporalIdPlus1 = reader.Bits(3);
  return !reader.failed() && !forbiddenZero && layerId == 0 && temporalIdPlus1 != 0;
}

// profile_tier_level(1, maxSubLayers - 1), skipped over; false when it is cut short.
bool SkipProfileTierLevel(RbspReader& reader, unsigned maxSubLayers) {
  const unsigned subLayers = maxSubLayers - 1;
  if (reader.bitsLeft() < kProfileBits) return false;
  reader.Skip(kProfileBits);
  // The general level, and room for at least the sub-layers' presence flags and alignment.
  if (reader.bitsLeft() < kLevelBits + (subLayers > 0 ? 16 : 0)) return false;
  reader.Skip(kLevelBits);
  std::array<bool, kMaxSubLayers> profilePresent{}, levelPresent{};
  for (unsigned i = 0; i < subLayers; ++i) {
    profilePresent[i] = reader.Flag();
    levelPresent[i] = reader.Flag();
  }
  if (subLayers > 0) reader.Skip(2 * (8 - subLayers));  // reserved_zero_2bits up to eight entries
  for (unsigned i = 0; i < subLayers; ++i) {
    if (profilePresent[i]) {
      if (reader.bitsLeft() < kProfileBits) return false;
      reader.Skip(kProfileBits);
    }
    if (levelPresent[i]) {
      if (reader.bitsLeft() < kLevelBits) return false;
      reader.Skip(kLevelBits);
    }
  }
  return !reader.failed();
}

// The start of a video_parameter_set_rbsp(), up to its profile: the id when it is sound.
std::optional<unsigned> ReadVideoParameterSetId(RbspReader& reader) {
  const unsigned id = reader.Bits(4);
  const unsigned baseLayerFlags = reader.Bits(2);  // vps_base_layer_internal and _available
  reader.Skip(6);                                  // vps_max_layers_minus1
  const unsigned maxSubLayers = reader.Bits(3) + 1;
  reader.Skip(1);  // vps_temporal_id_nesting_flag
  const unsigned reserved = reader.Bits(16);
  if (reader.failed() || baseLayerFlags != 3 || reserved != 0xFFFF || maxSubLayers > kMaxSubLayers)
    return std::nullopt;
  if (!SkipProfileTierLevel(reader, maxSubLayers)) return std::nullopt;
  return id;
}

// The picture sizes a decoder takes: positive, and small enough to address in an int.
bool ValidPictureSize(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) return false;
  return (uint64_t(width) + 128) * (uint64_t(height) + 128) < uint64_t(INT_MAX / 8);
}

bool SupportedBitDepth(uint32_t bitDepthMinus8) {
  return bitDepthMinus8 == 0 || bitDepthMinus8 == 1 || bitDepthMinus8 == 2 || bitDepthMinus8 == 4;
}

// seq_parameter_set_rbsp() up to its bit depths. Sets `id` and `format` when it is sound.
bool ReadSequenceParameterSet(RbspReader& reader, const ParameterSets& sets, unsigned* id,
                              SampleFormat* format) {
  const unsigned videoSetId = reader.Bits(4);
  if (reader.failed() || !sets.videoSets[videoSetId]) return false;  // refers to no known VPS
  const unsigned maxSubLayers = reader.Bits(3) + 1;
  reader.Skip(1);  // sps_temporal_id_nesting_flag
  if (reader.failed() || maxSubLayers > kMaxSubLayers || !SkipProfileTierLevel(reader, maxSubLayers))
    return false;

  const uint32_t setId = reader.UnsignedExpGolomb();
  uint32_t chromaFormatIdc = reader.UnsignedExpGolomb();
  if (reader.failed() || setId >= kParameterSetIds || chromaFormatIdc > 3) return false;
  if (chromaFormatIdc == 3 && reader.Flag()) chromaFormatIdc = 0;  // separate_colour_plane_flag
  const uint32_t width = reader.UnsignedExpGolomb();
  const uint32_t height = reader.UnsignedExpGolomb();
  if (reader.failed() || !ValidPictureSize(width, height)) return false;
  if (reader.Flag()) {  // conformance_window_flag: four offsets
    for (int i = 0; i < 4; ++i) reader.UnsignedExpGolomb();
  }
  const uint32_t lumaDepthMinus8 = reader.UnsignedExpGolomb();
  const uint32_t chromaDepthMinus8 = reader.UnsignedExpGolomb();
  if (reader.failed() || !SupportedBitDepth(lumaDepthMinus8)) return false;
  if (chromaFormatIdc != 0 && chromaDepthMinus8 != lumaDepthMinus8) return false;

  *id = setId;
  *format = SampleFormat{chromaFormatIdc, 8 + lumaDepthMinus8};
  return true;
}

// Takes in one NAL unit; false when it is a parameter set that did not read well.
bool ReadNalUnit(const uint8_t* nal, size_t size, ParameterSets& sets) {
  RbspReader reader(nal, size);
  unsigned type = 0;
  if (!ReadNalHeader(reader, &type)) return true;  // skipped, as decoders skip it
  if (type == kNalTypeVps) {
    const std::optional<unsigned> id = ReadVideoParameterSetId(reader);
    if (id) sets.videoSets[*id] = true;
    return id.has_value();
  }
  if (type == kNalTypeSps) {
    unsigned id = 0;
    SampleFormat format{};
    if (!ReadSequenceParameterSet(reader, sets, &id, &format)) return false;
    sets.sequenceSets[id] = format;  // a later set of the same id replaces the earlier one
  }
  return true;
}

// The bytes of an hvcC record, read as a decoder reads them: past the end, every byte is 0.
class RecordBytes {
 public:
  RecordBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t At(size_t offset) const { return offset < size_ ? data_[offset] : 0; }
  unsigned BigEndian16(size_t offset) const { return unsigned(At(offset)) << 8 | At(offset + 1); }
  size_t size() const { return size_; }
  const uint8_t* data() const { return data_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

// An hvcC record: arrays of NAL units, each with a 16-bit length. Damaged units are left
// unused one by one; a length past the record's end makes the whole record malformed.
bool ReadHvcc(const RecordBytes& record, ParameterSets& sets) {
  size_t offset = kHvccArraysOffset;
  const unsigned arrays = record.At(offset++);
  for (unsigned array = 0; array < arrays; ++array) {
    ++offset;  // array_completeness and NAL_unit_type: each unit has its own header
    const unsigned units = record.BigEndian16(offset);
    offset += 2;
    for (unsigned unit = 0; unit < units; ++unit) {
      const size_t length = record.BigEndian16(offset);
      const size_t left = offset < record.size() ? record.size() - offset : 0;
      if (left < 2 + length) return false;
      ReadNalUnit(record.data() + offset + 2, length, sets);
      offset += 2 + length;
    }
  }
  return true;
}

// Where a start code 00 00 01 begins at or after `from`, or `size`.
size_t FindStartCode(const uint8_t* data, size_t size, size_t from) {
  for (size_t i = from; i + 3 <= size; ++i) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return i;
  }
  return size;
}

// Where the NAL unit that starts at `from` ends: at 00 00 00, 00 00 01 or 00 00 02, which no
// NAL unit holds, or at the end.
size_t FindUnitEnd(const uint8_t* data, size_t size, size_t from) {
  for (size_t i = from; i + 3 <= size; ++i) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] <= 2) return i;
  }
  return size;
}

// Start-code form: a parameter set that does not read well ends the reading, as a decoder
// gives up on the rest of a damaged header block.
void ReadStartCodeUnits(const uint8_t* data, size_t size, ParameterSets& sets) {
  size_t start = FindStartCode(data, size, 0);
  while (start < size) {
    const size_t unit = start + 3;
    const size_t end = FindUnitEnd(data, size, unit);
    if (!ReadNalUnit(data + unit, end - unit, sets)) return;
    start = FindStartCode(data, size, end);
  }
}

}  // namespace

ConfigurationReading ReadHevcConfiguration(const uint8_t* record, size_t size) {
  ConfigurationReading reading;
  if (!record || size == 0) return reading;
  ParameterSets sets;
  if (size > 3 && (record[0] != 0 || record[1] != 0 || record[2] > 1)) {
    reading.wellFormed = ReadHvcc(RecordBytes(record, size), sets);
    if (!reading.wellFormed) return reading;
  } else {
    ReadStartCodeUnits(record, size, sets);
  }
  for (const std::optional<SampleFormat>& format : sets.sequenceSets) {
    if (format) {
      reading.format = format;
      break;
    }
  }
  return reading;
}

}  // namespace vantadec
