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


uint32_t AvcBitReader::Peek32NearEnd() const {
  const uint64_t sizeBytes = sizeBits_ / 8;
  const uint64_t firstByte = posBits_ / 8;
  // Five bytes cover any 32 bits that start inside the first of them.
  uint64_t window = 0;
  for (uint64_t i = 0; i < 5; ++i) {
    window <<= 8;
    if (firstByte + i < sizeBytes) window |= data_[firstByte + i];
  }
  return uint32_t(window >> (8 - posBits_ % 8));
}

uint32_t AvcBitReader::ReadLongUe(unsigned leadingZeros) {
  if (leadingZeros == 32) {
    // 32 or more zero bits: past the end, or beyond any value this parser needs.
    if (posBits_ + 32 >= sizeBits_) return Overran();
    invalid_ = true;
    posBits_ = sizeBits_;
    return 0;
  }
  if (posBits_ + 2 * leadingZeros + 1 > sizeBits_) return Overran();
  posBits_ += leadingZeros + 1;
  return uint32_t((uint64_t(1) << leadingZeros) - 1 + ReadBits(leadingZeros));
}
