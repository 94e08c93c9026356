#include "rbsp_reader.h"

namespace vantadec {

RbspReader::RbspReader(const uint8_t* nal, size_t size) {
  bytes_.reserve(size);
  int zeros = 0;
  for (size_t i = 0; i < size; ++i) {
    if (zeros >= 2 && nal[i] == 3) {  // emulation prevention: 00 00 03 stands for 00 00
      zeros = 0;
      continue;
    }
    zeros = nal[i] == 0 ? zeros + 1 : 0;
    bytes_.push_back(nal[i]);
  }
  while (!bytes_.empty() && bytes_.back() == 0) bytes_.pop_back();
  bitCount_ = bytes_.size() * 8;
  if (!bytes_.empty()) {
    // The stop bit is the last bit set; it and the zeros after it are no data.
    const uint8_t last = bytes_.back();
    unsigned trailing = 1;
    while (!((last >> (trailing - 1)) & 1)) ++trailing;
    bitCount_ -= trailing;
  }
}

uint32_t RbspReader::Bits(unsigned count) {
  if (failed_ || count > bitCount_ - position_) {
    failed_ = true;
    return 0;
  }
  uint32_t value = 0;
  for (unsigned i = 0; i < count; ++i, ++position_)
    value = (value << 1) | ((bytes_[position_ / 8] >> (7 - position_ % 8)) & 1u);
  return value;
}

uint32_t RbspReader::UnsignedExpGolomb() {
  unsigned leadingZeros = 0;
  while (!failed_ && !Flag()) {
    if (++leadingZeros == 32) failed_ = true;
  }
  if (failed_) return 0;
  // At most 31 leading zeros: the value is at most 2^32 - 2.
  const uint32_t value = uint32_t((uint64_t(1) << leadingZeros) - 1) + Bits(leadingZeros);
  return failed_ ? 0 : value;
}

void RbspReader::Skip(size_t count) {
  if (failed_ || count > bitCount_ - position_) {
    failed_ = true;
    return;
  }
  position_ += count;
}

}  // namespace vantadec
