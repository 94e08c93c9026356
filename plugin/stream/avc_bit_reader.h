// Bit-level reading of H.264 RBSP data (ITU-T H.264 clause 7.2): fixed-length fields
// and Exp-Golomb codes (clause 9.1), over bytes from which the emulation prevention
// bytes have already been removed (ExtractRbsp).
//
// Threading: a reader is a plain value; use one per thread.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies the payload of a NAL unit (the bytes after its header) to dst, dropping every
// emulation_prevention_three_byte (the 03 of 00 00 03, clause 7.4.1). dst must have
// room for size bytes. Returns the number of bytes written.
size_t ExtractRbsp(const uint8_t* src, size_t size, uint8_t* dst);

class AvcBitReader {
 public:
  AvcBitReader(const uint8_t* data, size_t size) : data_(data), sizeBits_(size * 8) {}

  // Reading past the end gives 0 and marks the reader as overrun; an Exp-Golomb code
  // longer than 32 bits of prefix marks it invalid. Both states stick, so a sequence
  // of reads can be checked once at its end.
  uint32_t ReadBits(unsigned count);  // count <= 32
  bool ReadFlag() { return ReadBits(1) != 0; }
  // ue(v): values up to 2^32 - 2.
  uint32_t ReadUe();
  // se(v): values from -(2^31 - 1) to 2^31 - 1.
  int32_t ReadSe();
  void SkipBits(uint64_t count);

  bool Overrun() const { return overrun_; }
  bool Invalid() const { return invalid_; }
  bool Ok() const { return !overrun_ && !invalid_; }

 private:
  // The next 32 bits from the current position, zero beyond the end; does not move.
  uint32_t Peek32() const;

  const uint8_t* data_;
  uint64_t sizeBits_;
  uint64_t posBits_ = 0;
  bool overrun_ = false;
  bool invalid_ = false;
};
