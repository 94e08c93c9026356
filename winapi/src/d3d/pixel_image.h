// The pixels of one surface or texture in CPU memory, and the copies between them. A copy
// of a whole image to another of the same shape shares the source's memory (as a GPU
// driver renames memory, it costs next to nothing); an image that is written while it
// shares first takes memory of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "shared_pixel_memory.h"
#include "winapi/types.h"

namespace winapi_d3d {

// How the pixels of a format sit in memory.
struct PixelLayout {
  unsigned bytesPerPixel;  // of the first (or only) plane
  // 4:2:0 planar (NV12, P010): after the luma rows come Height/2 rows of interleaved U and V
  // samples, so a chroma row covers the same bytes per pixel column pair as a luma row, at
  // the same pitch. Coordinates and sizes must then be even.
  bool chroma420;
};

// A rectangle in (luma) pixels: columns [left, right), rows [top, bottom).
struct PixelRect {
  UINT left;
  UINT top;
  UINT right;
  UINT bottom;

  UINT Width() const { return right - left; }
  UINT Height() const { return bottom - top; }
  // The rectangle of that size at (x, y); empty when it does not fit in 32 bits.
  static std::optional<PixelRect> At(UINT x, UINT y, UINT width, UINT height);
};

// Threading: one thread at a time per image (the device's lock, or the copy engine in the
// copy's turn); images that share memory may be used on different threads at once.
class PixelImage {
 public:
  // Zero-filled. Throws std::bad_alloc when the memory cannot be had.
  PixelImage(PixelLayout layout, UINT width, UINT height);

  const PixelLayout& layout() const { return layout_; }
  UINT width() const { return width_; }
  UINT height() const { return height_; }
  // Bytes from one row to the next, in both planes.
  UINT pitch() const { return pitch_; }
  // Bytes of the whole image, chroma included.
  size_t size() const { return size_; }
  // The first byte of luma pixel (x, y). Writes through it only after PrepareToWrite or
  // PrepareToOverwriteAll.
  uint8_t* PixelAddress(UINT x, UINT y);

  // Before the caller writes some of the pixels: an image that shares its memory gets a
  // copy of its own. False when the memory cannot be had; the image is then unchanged.
  bool PrepareToWrite();
  // Before the caller writes every byte: an image that shares its memory gets memory of its
  // own whose contents are undefined; one that does not keeps what it holds. False when the
  // memory cannot be had; the image is then unchanged.
  bool PrepareToOverwriteAll();

  // True when `rect` is non-empty, lies inside the image and is aligned as the layout needs.
  bool HoldsRegion(const PixelRect& rect) const;
  // True when `rect` is the whole image.
  bool IsWhole(const PixelRect& rect) const;
  // Copies the region `from` of `source` to (x, y) of this image, luma and chroma. Both
  // images have the same layout and both regions are ones that they hold; `source` may be
  // this image, overlapping or not. All of another image of the same size takes its memory,
  // padding included. False when this image needed memory of its own and could not have
  // it: nothing was copied.
  bool CopyRegion(const PixelImage& source, const PixelRect& from, UINT x, UINT y);
  // Whether copying `from` of `source` to (x, y) replaces every pixel of this image with
  // one of another image laid out the same: CopyRegion then shares the source's memory.
  // Reads only the images' shapes, so any thread may ask at any time.
  bool IsWholeCopy(const PixelImage& source, const PixelRect& from, UINT x, UINT y) const;
  // Writes the region `to` from caller memory that holds its pixels row by row at `rowPitch`
  // bytes (at least a row's bytes), chroma rows after the luma rows. False as for CopyRegion.
  bool Upload(const PixelRect& to, const uint8_t* source, size_t rowPitch);
  // The bytes one row of `width` pixels takes.
  size_t RowBytes(UINT width) const { return size_t{width} * layout_.bytesPerPixel; }

 private:
  // The first byte of column x in row `row` of the luma plane, or of the chroma plane.
  uint8_t* RowAddress(UINT x, UINT row, bool chroma);
  const uint8_t* RowAddress(UINT x, UINT row, bool chroma) const;
  // Memory of the image's own, unless it has it already: with a copy of the shared pixels
  // when `keepPixels`. False when the memory cannot be had; the image is then unchanged.
  bool TakeOwnMemory(bool keepPixels);

  PixelLayout layout_;
  UINT width_;
  UINT height_;
  UINT pitch_;
  size_t size_;
  SharedPixelMemory bytes_;
};

}  // namespace winapi_d3d
