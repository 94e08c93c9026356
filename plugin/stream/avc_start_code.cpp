#include "stream/avc_start_code.h"

#include <cassert>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// Bit i set when bytes[i] is zero, for i in 0..15 and 0..63.
uint64_t ZeroBytes16(const uint8_t* bytes) {
  const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(loaded, _mm_setzero_si128())));
}

uint64_t ZeroBytes64(const uint8_t* bytes) {
  return ZeroBytes16(bytes) | ZeroBytes16(bytes + 16) << 16 | ZeroBytes16(bytes + 32) << 32 |
         ZeroBytes16(bytes + 48) << 48;
}
#endif

}  // namespace

size_t FindStartCode(const uint8_t* bytes, size_t from, size_t end) {
  assert(from >= 2);
  size_t first = from - 2;  // where the first zero of a start code may be
#if defined(__SSE2__)
  // 64 places at a time. Two zero bytes in a row are rare in coded data, so the blocks
  // without such a pair are passed over, and only the pairs are looked at closely.
  for (; first + 66 <= end; first += 64) {
    const uint64_t zeros = ZeroBytes64(bytes + first);
    uint64_t pairs = zeros & ((zeros >> 1) | (bytes[first + 64] == 0 ? uint64_t(1) << 63 : 0));
    while (pairs) {
      const size_t at = first + unsigned(__builtin_ctzll(pairs));
      if (bytes[at + 2] == 1) return at + 2;
      pairs &= pairs - 1;
    }
  }
#endif
  for (; first + 2 < end; ++first) {
    if (bytes[first] == 0 && bytes[first + 1] == 0 && bytes[first + 2] == 1) return first + 2;
  }
  return kNoStartCode;
}

bool HasZeroPair(const uint8_t* bytes, size_t size) {
  size_t first = 0;
#if defined(__SSE2__)
  for (; first + 16 <= size; first += 16) {
    const uint64_t zeros = ZeroBytes16(bytes + first);
    const bool nextIsZero = first + 16 < size && bytes[first + 16] == 0;
    if (zeros & ((zeros >> 1) | (nextIsZero ? 0x8000u : 0))) return true;
  }
#endif
  for (; first + 1 < size; ++first) {
    if (bytes[first] == 0 && bytes[first + 1] == 0) return true;
  }
  return false;
}
