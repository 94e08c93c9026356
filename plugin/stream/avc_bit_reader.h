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
  AvcBitReader(const uint8_t* data, size_t size) : m_begin(data), m_next(data), m_end(data + size) {
    Refill();
  }

  uint32_t ReadBits(unsigned count) {  // count <= 32
    assert(count <= 32);
    if (count == 0) return 0;
    if (count > m_cachedBits) {
      Refill();
      if (count > m_cachedBits) return Overran();
    }
    const uint32_t value = uint32_t(m_cache >> (64 - count));
    Consume(count);
    return value;
  }
  bool ReadFlag() { return ReadBits(1) != 0; }

  // ue(v): values up to 2^32 - 2.
  uint32_t ReadUe() {
    if (m_cachedBits < 32) Refill();
    const unsigned leadingZeros = m_cache ? unsigned(__builtin_clzll(m_cache)) : 64;
    const unsigned length = 2 * leadingZeros + 1;
    if (leadingZeros < 32 && length <= m_cachedBits) {
      const uint32_t value = uint32_t((m_cache >> (64 - length)) - 1);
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
  uint64_t BitsRead() const { return 8 * uint64_t(m_next - m_begin) - m_cachedBits; }

  bool Overrun() const { return m_overrun; }
  bool Invalid() const { return m_invalid; }
  bool Ok() const { return !m_overrun && !m_invalid; }

 private:
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "Refill loads big-endian words by swapping");

  // Tops the cache up to at least 57 valid bits, or to the end of the data. The valid
  // bits always end at the byte boundary before m_next; bits below them may already hold
  // the bytes from m_next on, which the next refill writes again unchanged.
  void Refill() {
    if (m_cachedBits > 56) return;
    if (m_end - m_next >= 8) {
      uint64_t word;
      std::memcpy(&word, m_next, sizeof word);
      m_cache |= __builtin_bswap64(word) >> m_cachedBits;
      const unsigned bytes = (64 - m_cachedBits) / 8;
      m_next += bytes;
      m_cachedBits += 8 * bytes;
      return;
    }
    while (m_cachedBits <= 56 && m_next < m_end) {
      m_cache |= uint64_t(*m_next++) << (56 - m_cachedBits);
      m_cachedBits += 8;
    }
  }
  void Consume(unsigned count) {  // 1 <= count <= m_cachedBits
    assert(count >= 1 && count <= m_cachedBits);
    m_cache = count < 64 ? m_cache << count : 0;
    m_cachedBits -= count;
  }
  // ue(v) with a prefix of 32 zero bits or more, or one that runs past the end.
  uint32_t ReadLongUe(unsigned leadingZeros);
  uint32_t Overran();

  const uint8_t* m_begin;
  const uint8_t* m_next;  // the first byte not yet in the cache
  const uint8_t* m_end;
  uint64_t m_cache = 0;  // the next bits, left-aligned
  unsigned m_cachedBits = 0;
  bool m_overrun = false;
  bool m_invalid = false;
};
