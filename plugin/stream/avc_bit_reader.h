// Bit-level reading of H.264 RBSP data (ITU-T H.264 clause 7.2): fixed-length fields
// and Exp-Golomb codes (clause 9.1), over bytes from which the emulation prevention
// bytes have already been removed (ExtractRbsp).
//
// Threading: a reader is a plain value; use one per thread.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies the payload of a NAL unit (the bytes after its header) to dst, dropping every
// emulation_prevention_three_byte (the 03 of 00 00 03, clause 7.4.1). dst must have
// room for size bytes. Returns the number of bytes written.
size_t ExtractRbsp(const uint8_t* src, size_t size, uint8_t* dst);

// Reading past the end gives 0 and marks the reader as overrun; an Exp-Golomb code
// with a prefix of 32 zero bits or more marks it invalid and ends the reading. Both
// states stick, so a sequence of reads can be checked once at its end.
//
// The next bits wait left-aligned in a 64-bit word, so that the few reads of a slice
// header mostly shift that word; the reads are defined here to be inlined.
class AvcBitReader {
 public:
  AvcBitReader(const uint8_t* data, size_t size) : begin_(data), next_(data), end_(data + size) { Refill(); }

  uint32_t ReadBits(unsigned count) {  // count <= 32
    assert(count <= 32);
    if (count == 0) return 0;
    if (count > cachedBits_) {
      Refill();
      if (count > cachedBits_) return Overran();
    }
    const uint32_t value = uint32_t(cache_ >> (64 - count));
    Consume(count);
    return value;
  }
  bool ReadFlag() { return ReadBits(1) != 0; }

  // ue(v): values up to 2^32 - 2.
  uint32_t ReadUe() {
    if (cachedBits_ < 32) Refill();
    const unsigned leadingZeros = cache_ ? unsigned(__builtin_clzll(cache_)) : 64;
    const unsigned length = 2 * leadingZeros + 1;
    if (leadingZeros < 32 && length <= cachedBits_) {
      const uint32_t value = uint32_t((cache_ >> (64 - length)) - 1);
      Consume(length);
      return value;
    }
    return ReadLongUe(leadingZeros);
  }

  // se(v): values from -(2^31 - 1) to 2^31 - 1 (clause 9.1.1: 1, 2, 3, 4 ... map to
  // 1, -1, 2, -2 ...).
  int32_t ReadSe() {
    const uint64_t code = ReadUe();
    return (code & 1) ? int32_t((code + 1) / 2) : -int32_t(code / 2);
  }

  void SkipBits(uint64_t count);

  // Bits read so far.
  uint64_t BitsRead() const { return 8 * uint64_t(next_ - begin_) - cachedBits_; }

  bool Overrun() const { return overrun_; }
  bool Invalid() const { return invalid_; }
  bool Ok() const { return !overrun_ && !invalid_; }

 private:
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "Refill loads big-endian words by swapping");

  // Tops the cache up to at least 57 valid bits, or to the end of the data. The valid
  // bits always end at the byte boundary before next_; bits below them may already hold
  // the bytes from next_ on, which the next refill writes again unchanged.
  void Refill() {
    if (cachedBits_ > 56) return;
    if (end_ - next_ >= 8) {
      uint64_t word;
      std::memcpy(&word, next_, sizeof word);
      cache_ |= __builtin_bswap64(word) >> cachedBits_;
      const unsigned bytes = (64 - cachedBits_) / 8;
      next_ += bytes;
      cachedBits_ += 8 * bytes;
      return;
    }
    while (cachedBits_ <= 56 && next_ < end_) {
      cache_ |= uint64_t(*next_++) << (56 - cachedBits_);
      cachedBits_ += 8;
    }
  }
  void Consume(unsigned count) {  // 1 <= count <= cachedBits_
    assert(count >= 1 && count <= cachedBits_);
    cache_ = count < 64 ? cache_ << count : 0;
    cachedBits_ -= count;
  }
  // ue(v) with a prefix of 32 zero bits or more, or one that runs past the end.
  uint32_t ReadLongUe(unsigned leadingZeros);
  uint32_t Overran();

  const uint8_t* begin_;
  const uint8_t* next_;  // the first byte not yet in the cache
  const uint8_t* end_;
  uint64_t cache_ = 0;      // the next bits, left-aligned
  unsigned cachedBits_ = 0;
  bool overrun_ = false;
  bool invalid_ = false;
};
