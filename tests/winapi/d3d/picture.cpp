/*
 * Holds byte images as rows packed without gaps, so a pitch matters only where Read and Write meet
 * outside memory. Chroma rows follow the luma rows from row height_ on, which lets one loop over
 * rows() cover both planes. A test writes a pattern to a surface, applies with Copy the same
 * rectangle copy that the surface gets, and hands SamePicture the result and what Read found.
 */
#include "picture.h"

#include <cstring>

namespace d3d_test {

Picture::Picture(unsigned width, unsigned height, PixelFormat format)
    : width_(width), height_(height), format_(format), bytes_(rows() * rowBytes()) {}

// The sum is cut to 8 bits: with seed 1 the first byte is 102, its right neighbour 109 and the
// byte below 133. Without byte >> 8 a row would repeat every 256 bytes, as 256 * 7 is a multiple
// of 256.
Picture Picture::Pattern(unsigned width, unsigned height, PixelFormat format, unsigned seed) {
  Picture picture(width, height, format);
  for (unsigned row = 0; row < picture.rows(); ++row)
    for (size_t byte = 0; byte < picture.rowBytes(); ++byte)
      picture.at(row, byte) = static_cast<uint8_t>(row * 31 + byte * 7 + seed * 101 + (byte >> 8) + 1);
  return picture;
}

Picture Picture::Read(const void* base, size_t pitch, unsigned width, unsigned height, PixelFormat format) {
  Picture picture(width, height, format);
  for (unsigned row = 0; row < picture.rows(); ++row)
    std::memcpy(picture.Row(row), static_cast<const uint8_t*>(base) + row * pitch, picture.rowBytes());
  return picture;
}

void Picture::Write(void* base, size_t pitch) const {
  for (unsigned row = 0; row < rows(); ++row)
    std::memcpy(static_cast<uint8_t*>(base) + row * pitch, Row(row), rowBytes());
}

void Picture::Copy(const Picture& source, unsigned left, unsigned top, unsigned right, unsigned bottom,
                   unsigned x, unsigned y) {
  const unsigned bpp = format_.bytesPerPixel;
  for (unsigned row = top; row < bottom; ++row)
    for (size_t byte = left * bpp; byte < right * bpp; ++byte)
      at(y + row - top, x * bpp + byte - left * bpp) = source.at(row, byte);
  // Chroma goes by halved rows: luma rows [2, 6) copied to y = 4 in a picture 8 rows high take
  // chroma rows 1 and 2 to rows 10 and 11 of bytes_. Coordinates are expected to be even, so that
  // U lands on U.
  if (!format_.chroma420) return;
  // A chroma row serves two luma rows; its U,V pair at bytes [2k*bpp, 2k*bpp + 2*bpp) serves
  // luma columns 2k and 2k+1.
  for (unsigned row = top / 2; row < bottom / 2; ++row)
    for (size_t byte = left * bpp; byte < right * bpp; ++byte)
      at(height_ + y / 2 + row - top / 2, x * bpp + byte - left * bpp) =
          source.at(source.height_ + row, byte);
}

::testing::AssertionResult SamePicture(const Picture& actual, const Picture& expected) {
  if (actual.width_ != expected.width_ || actual.height_ != expected.height_ ||
      actual.rowBytes() != expected.rowBytes())
    return ::testing::AssertionFailure() << "pictures of different sizes";
  for (unsigned row = 0; row < expected.rows(); ++row) {
    for (size_t byte = 0; byte < expected.rowBytes(); ++byte) {
      if (actual.at(row, byte) == expected.at(row, byte)) continue;
      const bool chroma = row >= expected.height_;
      return ::testing::AssertionFailure()
             << (chroma ? "chroma" : "luma") << " row " << (chroma ? row - expected.height_ : row) << " byte "
             << byte << ": " << int{actual.at(row, byte)} << ", expected " << int{expected.at(row, byte)};
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace d3d_test
