#include "stream/avc_bit_reader.h"

size_t ExtractRbsp(const uint8_t* src, size_t size, uint8_t* dst) {
  size_t written = 0;
  int zeros = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = src[i];
    if (zeros >= 2 && byte == 0x03) {
      zeros = 0;
      continue;
    }
    zeros = byte == 0 ? zeros + 1 : 0;
    dst[written++] = byte;
  }
  return written;
}

uint32_t AvcBitReader::ReadLongUe(unsigned leadingZeros) {
  if (leadingZeros >= 32) {
    // 32 or more zero bits: past the end, or beyond any value this parser needs.
    if (m_cachedBits < 33) return Overran();
    m_invalid = true;
    m_next = m_end;
    m_cache = 0;
    m_cachedBits = 0;
    return 0;
  }
  // Cut short by the end of the data, or longer than the cache holds (prefix and marker
  // bit first, then the rest).
  if (2 * leadingZeros + 1 > m_cachedBits && m_next == m_end) return Overran();
  Consume(leadingZeros + 1);
  return uint32_t((uint64_t(1) << leadingZeros) - 1 + ReadBits(leadingZeros));
}

void AvcBitReader::SkipBits(uint64_t count) {
  if (count <= m_cachedBits) {
    if (count) Consume(unsigned(count));
    return;
  }
  count -= m_cachedBits;
  m_cache = 0;
  m_cachedBits = 0;
  if (count / 8 > uint64_t(m_end - m_next)) {
    Overran();
    return;
  }
  m_next += count / 8;
  Refill();
  if (count % 8 > m_cachedBits) {
    Overran();
    return;
  }
  if (count % 8) Consume(unsigned(count % 8));
}

uint32_t AvcBitReader::Overran() {
  m_overrun = true;
  m_next = m_end;
  m_cache = 0;
  m_cachedBits = 0;
  return 0;
}
