#include "backend/picture_writer.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// The exact-depth cases, which every stream whose depth matches its component takes (8-bit
// into NV12, 10-bit into P010), sixteen bytes a step: a byte at a time they would cost the
// writer more than the copies around them. Each gives how many samples of the row it did.

// 8-bit U and V rows into NV12's pairs.
int InterleaveBytes(const uint8_t* u, const uint8_t* v, uint8_t* row, int count) {
  int x = 0;
  for (; x + 16 <= count; x += 16) {
    const __m128i us = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + x));
    const __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 2 * x), _mm_unpacklo_epi8(us, vs));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 2 * x + 16), _mm_unpackhi_epi8(us, vs));
  }
  return x;
}

// Eight 10-bit samples as P010 words, as Load and Store take them one by one.
inline __m128i P010Words(const uint8_t* samples) {
  const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples));
  return _mm_slli_epi16(_mm_and_si128(loaded, _mm_set1_epi16(0x3FF)), 6);
}

// A 10-bit luma row into P010.
int WidenWords(const uint8_t* source, uint8_t* row, int count) {
  int x = 0;
  for (; x + 8 <= count; x += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 2 * x), P010Words(source + 2 * x));
  return x;
}

// 10-bit U and V rows into P010's pairs.
int InterleaveWords(const uint8_t* u, const uint8_t* v, uint8_t* row, int count) {
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    const __m128i us = P010Words(u + 2 * x);
    const __m128i vs = P010Words(v + 2 * x);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4 * x), _mm_unpacklo_epi16(us, vs));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4 * x + 16), _mm_unpackhi_epi16(us, vs));
  }
  return x;
}
#endif

// The samples at the start of a row that a vector step wrote; the loops below do the rest.
template <int kBits, bool kP010>
int LumaSteps([[maybe_unused]] const uint8_t* source, [[maybe_unused]] uint8_t* row,
              [[maybe_unused]] int width) {
#if defined(__SSE2__)
  if constexpr (kBits == 10 && kP010) return WidenWords(source, row, width);
#endif
  return 0;
}

template <int kBits, bool kP010>
int ChromaSteps([[maybe_unused]] const uint8_t* u, [[maybe_unused]] const uint8_t* v,
                [[maybe_unused]] uint8_t* row, [[maybe_unused]] int width) {
#if defined(__SSE2__)
  if constexpr (kBits == 8 && !kP010) return InterleaveBytes(u, v, row, width);
  if constexpr (kBits == 10 && kP010) return InterleaveWords(u, v, row, width);
#endif
  return 0;
}

// Zeros from byte `from` of a row to its end, where the memory was discarded: the bytes
// that the picture does not reach would otherwise show whatever the memory held before.
inline void ClearRest(const MappedPicture& target, uint8_t* row, size_t from) {
  if (target.discarded && from < target.pitch) std::memset(row + from, 0, target.pitch - from);
}

template <int kBits, bool kP010>
void Write(const PictureView& picture, const MappedPicture& target) {
  constexpr size_t kSampleBytes = kP010 ? 2 : 1;
  const size_t height = static_cast<size_t>(picture.height);
  for (size_t y = 0; y < target.lumaRows; ++y) {
    uint8_t* row = target.luma + y * target.pitch;
    if (y >= height) {
      ClearRest(target, row, 0);
      continue;
    }
    const uint8_t* source = picture.planes[0] + y * picture.strides[0];
    if constexpr (kBits == 8 && !kP010) {
      std::memcpy(row, source, static_cast<size_t>(picture.width));
    } else {
      for (int x = LumaSteps<kBits, kP010>(source, row, picture.width); x < picture.width; ++x)
        Store<kBits, kP010>(row, x, Load<kBits>(source, x));
    }
    ClearRest(target, row, static_cast<size_t>(picture.width) * kSampleBytes);
  }
  int chromaWidth = (picture.width + 1) / 2;
  const size_t chromaHeight = (height + 1) / 2;
  for (size_t y = 0; y < target.lumaRows / 2; ++y) {
    uint8_t* row = target.chroma + y * target.pitch;
    if (y >= chromaHeight) {
      ClearRest(target, row, 0);
      continue;
    }
    const uint8_t* u = picture.planes[1] + y * picture.strides[1];
    const uint8_t* v = picture.planes[2] + y * picture.strides[2];
    for (int x = ChromaSteps<kBits, kP010>(u, v, row, chromaWidth); x < chromaWidth; ++x) {
      Store<kBits, kP010>(row, 2 * x, Load<kBits>(u, x));
      Store<kBits, kP010>(row, 2 * x + 1, Load<kBits>(v, x));
    }
    ClearRest(target, row, 2 * static_cast<size_t>(chromaWidth) * kSampleBytes);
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
