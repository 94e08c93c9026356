#include "backend/model_rows.h"

#include <cstring>

#include "backend/model_picture.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace amfrt {
namespace {

// row = first + step, sample by sample, wrapping at the sample's width (then masked to
// 10 bits for words: the mask of a sum is the sum of the masked values, masked).
void AddToBytes(const uint8_t* first, uint8_t step, int count, uint8_t* row) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i add = _mm_set1_epi8(static_cast<char>(step));
  for (; x + 16 <= count; x += 16) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_add_epi8(in, add));
  }
#endif
  for (; x < count; ++x) row[x] = static_cast<uint8_t>(first[x] + step);
}

void AddToWords(const uint8_t* first, uint16_t step, uint16_t mask, int count, uint8_t* row) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i add = _mm_set1_epi16(static_cast<short>(step));
  const __m128i keep = _mm_set1_epi16(static_cast<short>(mask));
  for (; x + 8 <= count; x += 8) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 2 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 2 * x), _mm_and_si128(_mm_add_epi16(in, add), keep));
  }
#endif
  for (; x < count; ++x) {
    const unsigned sample = first[2 * x] | unsigned(first[2 * x + 1]) << 8;
    const uint16_t value = static_cast<uint16_t>((sample + step) & mask);
    row[2 * x] = static_cast<uint8_t>(value);
    row[2 * x + 1] = static_cast<uint8_t>(value >> 8);
  }
}

}  // namespace

void FillModelPlane(uint32_t seed, int index, int plane, int bits, int width, int height, uint8_t* samples,
                    ptrdiff_t stride) {
  if (width <= 0 || height <= 0) return;
  const int bytes = bits == 8 ? 1 : 2;
  // Row 0, from the formula; it stays in place as the source of every other row.
  uint8_t* first = samples;
  for (int x = 0; x < width; ++x) {
    const unsigned value = ModelSample(seed, index, plane, x, 0, bits);
    first[x * bytes] = static_cast<uint8_t>(value);
    if (bytes == 2) first[x * bytes + 1] = static_cast<uint8_t>(value >> 8);
  }
  // Row y is row 0 plus y times the step from row 0 to row 1, modulo the depth.
  const uint32_t rowStep =
      ModelSample(seed, index, plane, 0, 1, bits) - ModelSample(seed, index, plane, 0, 0, bits);
  const uint16_t mask = static_cast<uint16_t>((1u << bits) - 1u);
  for (int y = 1; y < height; ++y) {
    uint8_t* row = samples + y * stride;
    const uint32_t step = rowStep * uint32_t(y);
    if (bytes == 1) {
      AddToBytes(first, static_cast<uint8_t>(step), width, row);
    } else {
      AddToWords(first, static_cast<uint16_t>(step & mask), mask, width, row);
    }
  }
}

}  // namespace amfrt
