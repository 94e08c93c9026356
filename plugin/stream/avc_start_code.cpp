#include "stream/avc_start_code.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

size_t FindStartCode(const uint8_t* bytes, size_t from, size_t end) {
  size_t first = from - 2;  // where the first zero of a start code may be
#if defined(__SSE2__)
  // Sixteen places at a time: zero here, zero at the next byte, 01 at the one after.
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi8(1);
  for (; first + 18 <= end; first += 16) {
    const __m128i at0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + first));
    const __m128i at1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + first + 1));
    const __m128i at2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + first + 2));
    const __m128i found = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(at0, zero), _mm_cmpeq_epi8(at1, zero)),
                                        _mm_cmpeq_epi8(at2, one));
    if (const int mask = _mm_movemask_epi8(found)) return first + unsigned(__builtin_ctz(unsigned(mask))) + 2;
  }
#endif
  for (; first + 2 < end; ++first) {
    if (bytes[first] == 0 && bytes[first + 1] == 0 && bytes[first + 2] == 1) return first + 2;
  }
  return kNoStartCode;
}
