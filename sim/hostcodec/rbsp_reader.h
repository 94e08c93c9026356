// A bit reader over the payload of one H.265 NAL unit, as a decoder sees it: the
// emulation-prevention bytes (the 3 of 00 00 03) taken out, and the bits ending where the
// payload's stop bit is, so that trailing zero bytes and the stop bit itself are not data.
//
// Reads are checked: a read past the end yields 0 and marks the reader failed, and it stays
// failed; callers read a whole group of fields and look at failed() once.
//
// Threading: an object belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantadec {

class RbspReader {
 public:
  // `nal` is the NAL unit from its two-byte header on, without start code or length prefix.
  RbspReader(const uint8_t* nal, size_t size);

  // The next `count` bits (at most 32), most significant first.
  uint32_t Bits(unsigned count);
  bool Flag() { return Bits(1) != 0; }
  // An unsigned Exp-Golomb code, ue(v); codes of more than 32 bits fail the reader.
  uint32_t UnsignedExpGolomb();
  void Skip(size_t count);

  size_t bitsLeft() const { return failed_ ? 0 : bitCount_ - position_; }
  bool failed() const { return failed_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t bitCount_ = 0;
  size_t position_ = 0;
  bool failed_ = false;
};

}  // namespace vantadec
