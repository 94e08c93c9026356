// What a surface or texture should hold, as rows of bytes: the luma (or only) rows, then for
// 4:2:0 formats the Height/2 rows of interleaved chroma. Tests fill real surfaces from a
// picture, apply the same copies to the picture, and compare the two byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace d3d_test {

struct PixelFormat {
  unsigned bytesPerPixel;
  bool chroma420;
};
constexpr PixelFormat kNv12{1, true};
constexpr PixelFormat kP010{2, true};

class Picture {
 public:
  // Every byte different from its neighbours and from the same byte under another seed.
  static Picture Pattern(unsigned width, unsigned height, PixelFormat format, unsigned seed);
  // The picture that memory at `base` holds, `pitch` bytes from row to row.
  static Picture Read(const void* base, size_t pitch, unsigned width, unsigned height, PixelFormat format);

  void Write(void* base, size_t pitch) const;
  // Copies the luma rectangle [left, right) x [top, bottom) of `source` to (x, y), and the
  // chroma samples of those pixels to the chroma samples of the destination pixels.
  void Copy(const Picture& source, unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned x,
            unsigned y);

  unsigned rows() const { return height_ + (format_.chroma420 ? height_ / 2 : 0); }
  size_t rowBytes() const { return size_t{width_} * format_.bytesPerPixel; }
  uint8_t& at(unsigned row, size_t byte) { return bytes_[row * rowBytes() + byte]; }
  uint8_t at(unsigned row, size_t byte) const { return bytes_[row * rowBytes() + byte]; }

  friend ::testing::AssertionResult SamePicture(const Picture& actual, const Picture& expected);

 private:
  Picture(unsigned width, unsigned height, PixelFormat format);
  uint8_t* Row(unsigned row) { return bytes_.data() + row * rowBytes(); }
  const uint8_t* Row(unsigned row) const { return bytes_.data() + row * rowBytes(); }

  unsigned width_;
  unsigned height_;
  PixelFormat format_;
  std::vector<uint8_t> bytes_;
};

// Success, or the first byte that differs, named by plane, row and byte.
::testing::AssertionResult SamePicture(const Picture& actual, const Picture& expected);

}  // namespace d3d_test
