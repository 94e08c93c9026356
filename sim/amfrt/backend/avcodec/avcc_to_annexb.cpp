#include "backend/avcodec/avcc_to_annexb.h"

namespace amfrt {
namespace {

// Reads the record front to back; every read is bounds-checked.
class RecordReader {
 public:
  explicit RecordReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  bool Skip(size_t count) {
    if (bytes_.size() - position_ < count) return false;
    position_ += count;
    return true;
  }
  bool ReadByte(uint8_t* value) {
    if (position_ >= bytes_.size()) return false;
    *value = bytes_[position_++];
    return true;
  }
  // A 16-bit length and that many bytes, appended behind a start code.
  bool CopyNalUnit(std::vector<uint8_t>* out) {
    uint8_t high = 0, low = 0;
    if (!ReadByte(&high) || !ReadByte(&low)) return false;
    size_t length = size_t(high) << 8 | low;
    if (length == 0 || bytes_.size() - position_ < length) return false;
    static const uint8_t kStartCode[4] = {0, 0, 0, 1};
    out->insert(out->end(), kStartCode, kStartCode + 4);
    out->insert(out->end(), bytes_.begin() + position_, bytes_.begin() + position_ + length);
    position_ += length;
    return true;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t position_ = 0;
};

bool CopyParameterSets(RecordReader& reader, uint8_t countMask, std::vector<uint8_t>* out) {
  uint8_t count = 0;
  if (!reader.ReadByte(&count)) return false;
  for (int i = 0; i < (count & countMask); ++i)
    if (!reader.CopyNalUnit(out)) return false;
  return true;
}

}  // namespace

bool LooksLikeAvcC(const std::vector<uint8_t>& bytes) { return !bytes.empty() && bytes[0] == 1; }

std::vector<uint8_t> AvcCToAnnexB(const std::vector<uint8_t>& avcC) {
  RecordReader reader(avcC);
  std::vector<uint8_t> annexB;
  // configurationVersion, profile, compatibility, level, lengthSizeMinusOne; then the SPS
  // count in the low five bits, the SPS, the PPS count (a whole byte) and the PPS. What
  // follows (the High profile fields) is not needed by the decoder.
  if (!reader.Skip(5) || !CopyParameterSets(reader, 0x1F, &annexB) ||
      !CopyParameterSets(reader, 0xFF, &annexB)) {
    return {};
  }
  return annexB;
}

}  // namespace amfrt
