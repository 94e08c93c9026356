#include "backend/picture_writer.h"

#include <cstring>

namespace amfrt {
namespace {

// Sample access by depth: 8-bit samples are bytes, 10-bit samples 16-bit little-endian words.
template <int kBits>
inline unsigned Load(const uint8_t* row, int x) {
  if constexpr (kBits == 8) {
    return row[x];
  } else {
    return (row[2 * x] | unsigned(row[2 * x + 1]) << 8) & 0x3FFu;
  }
}

// Stores a sample of kBits into NV12 (one byte) or P010 (high 10 bits of a 16-bit word).
template <int kBits, bool kP010>
inline void Store(uint8_t* row, int x, unsigned value) {
  if constexpr (!kP010) {
    row[x] = static_cast<uint8_t>(kBits == 8 ? value : value >> 2);
  } else {
    unsigned word = kBits == 8 ? value << 8 : value << 6;
    row[2 * x] = static_cast<uint8_t>(word);
    row[2 * x + 1] = static_cast<uint8_t>(word >> 8);
  }
}

template <int kBits, bool kP010>
void Write(const PictureView& picture, const MappedPicture& target) {
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* source = picture.planes[0] + y * picture.strides[0];
    uint8_t* row = target.luma + y * target.pitch;
    if constexpr (kBits == 8 && !kP010) {
      std::memcpy(row, source, static_cast<size_t>(picture.width));
    } else {
      for (int x = 0; x < picture.width; ++x) Store<kBits, kP010>(row, x, Load<kBits>(source, x));
    }
  }
  int chromaWidth = (picture.width + 1) / 2;
  int chromaHeight = (picture.height + 1) / 2;
  for (int y = 0; y < chromaHeight; ++y) {
    const uint8_t* u = picture.planes[1] + y * picture.strides[1];
    const uint8_t* v = picture.planes[2] + y * picture.strides[2];
    uint8_t* row = target.chroma + y * target.pitch;
    for (int x = 0; x < chromaWidth; ++x) {
      Store<kBits, kP010>(row, 2 * x, Load<kBits>(u, x));
      Store<kBits, kP010>(row, 2 * x + 1, Load<kBits>(v, x));
    }
  }
}

}  // namespace

void WritePicture(const PictureView& picture, amf::AMF_SURFACE_FORMAT format, const MappedPicture& target) {
  bool p010 = format == amf::AMF_SURFACE_P010;
  if (picture.bitDepth == 8)
    p010 ? Write<8, true>(picture, target) : Write<8, false>(picture, target);
  else
    p010 ? Write<10, true>(picture, target) : Write<10, false>(picture, target);
}

}  // namespace amfrt
