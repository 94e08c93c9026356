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
    if (cachedBits_ < 33) return Overran();
    invalid_ = true;
    next_ = end_;
    cache_ = 0;
    cachedBits_ = 0;
    return 0;
  }
  // Cut short by the end of the data, or longer than the cache holds (prefix and marker
  // bit first, then the rest).
  if (2 * leadingZeros + 1 > cachedBits_ && next_ == end_) return Overran();
  Consume(leadingZeros + 1);
  return uint32_t((uint64_t(1) << leadingZeros) - 1 + ReadBits(leadingZeros));
}

void AvcBitReader::SkipBits(uint64_t count) {
  if (count <= cachedBits_) {
    if (count) Consume(unsigned(count));
    return;
  }
  count -= cachedBits_;
  cache_ = 0;
  cachedBits_ = 0;
  if (count / 8 > uint64_t(end_ - next_)) {
    Overran();
    return;
  }
  next_ += count / 8;
  Refill();
  if (count % 8 > cachedBits_) {
    Overran();
    return;
  }
  if (count % 8) Consume(unsigned(count % 8));
}

uint32_t AvcBitReader::Overran() {
  overrun_ = true;
  next_ = end_;
  cache_ = 0;
  cachedBits_ = 0;
  return 0;
}
