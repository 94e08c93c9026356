// Bit-level reading of H.264 RBSP data (ITU-T H.264 clause 7.2): fixed-length fields
// and Exp-Golomb codes (clause 9.1), over bytes from which the emulation prevention
// bytes have already been removed (ExtractRbsp).
//
// Threading: a reader is a plain value; use one per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies the payload of a NAL unit (the bytes after its header) to dst, dropping every
// emulation_prevention_three_byte (the 03 of 00 00 03, clause 7.4.1). dst must have
// room for size bytes. Returns the number of bytes written.
size_t ExtractRbsp(const uint8_t* src, size_t size, uint8_t* dst);

// Reading past the end gives 0 and marks the reader as overrun; an Exp-Golomb code
// with a prefix of 32 zero bits or more marks it invalid and ends the reading. Both
// states stick, so a sequence of reads can be checked once at its end. Defined here so that the few reads of each
// slice header are inlined into their parser.
class AvcBitReader {
 public:
  AvcBitReader(const uint8_t* data, size_t size) : data_(data), sizeBits_(uint64_t(size) * 8) {}

  uint32_t ReadBits(unsigned count) {  // count <= 32
    if (count == 0) return 0;
    if (posBits_ + count > sizeBits_) return Overran();
    const uint32_t value = Peek32() >> (32 - count);
    posBits_ += count;
    return value;
  }
  bool ReadFlag() { return ReadBits(1) != 0; }

  // ue(v): values up to 2^32 - 2.
  uint32_t ReadUe() {
    const uint32_t next = Peek32();
    const unsigned leadingZeros = next ? unsigned(__builtin_clz(next)) : 32;
    if (leadingZeros < 16 && posBits_ + 2 * leadingZeros + 1 <= sizeBits_) {
      // The whole code is within the 32 bits at hand: the common case.
      posBits_ += 2 * leadingZeros + 1;
      return (next >> (31 - 2 * leadingZeros)) - 1;
    }
    return ReadLongUe(leadingZeros);
  }

  // se(v): values from -(2^31 - 1) to 2^31 - 1 (clause 9.1.1: 1, 2, 3, 4 ... map to
  // 1, -1, 2, -2 ...).
  int32_t ReadSe() {
    const uint64_t code = ReadUe();
    return (code & 1) ? int32_t((code + 1) / 2) : -int32_t(code / 2);
  }

  void SkipBits(uint64_t count) {
    if (count > sizeBits_ - posBits_) {
      Overran();
      return;
    }
    posBits_ += count;
  }

  bool Overrun() const { return overrun_; }
  bool Invalid() const { return invalid_; }
  bool Ok() const { return !overrun_ && !invalid_; }

 private:
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "Peek32 loads big-endian words by swapping");

  // The next 32 bits from the current position, zero beyond the end; does not move.
  uint32_t Peek32() const {
    const uint64_t firstByte = posBits_ / 8;
    if (firstByte + 8 > sizeBits_ / 8) return Peek32NearEnd();
    uint64_t word;
    std::memcpy(&word, data_ + firstByte, sizeof word);
    return uint32_t((__builtin_bswap64(word) << (posBits_ % 8)) >> 32);
  }
  uint32_t Peek32NearEnd() const;
  // ue(v) with 16 or more leading zero bits, or one that runs past the end.
  uint32_t ReadLongUe(unsigned leadingZeros);

  uint32_t Overran() {
    overrun_ = true;
    posBits_ = sizeBits_;
    return 0;
  }

  const uint8_t* data_;
  uint64_t sizeBits_;
  uint64_t posBits_ = 0;
  bool overrun_ = false;
  bool invalid_ = false;
};
