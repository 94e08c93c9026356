/*
 * Lays out an image as rows at one pitch, with any chroma rows right after the luma rows, and
 * moves pixels between images or in from caller memory. Whatever writes pixels first goes through
 * TakeOwnMemory, which ends sharing and marks the memory as written. CopyRegion skips that step
 * when it can adopt the source's memory whole; otherwise it copies row by row, plane by plane.
 * Regions are not checked while copying, so callers test them with HoldsRegion beforehand.
 */
#include "pixel_image.h"

#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace winapi_d3d {
namespace {

// Copies of at least this many bytes write around the caches: a large picture's copy is
// not read back soon, and filling the caches with it would evict what the other threads
// work on (and cost a read of each destination line before it is written).
constexpr size_t kStreamedCopyBytes = 1024 * 1024;

// Copies one row with streaming stores where the destination is 16-byte aligned. The
// caller makes the stores visible with FinishStreamedRows before the copy counts as done.
void CopyRowStreamed(uint8_t* to, const uint8_t* from, size_t bytes) {
#if defined(__SSE2__)
  // Bytes up to the next 16-byte boundary, which the streaming stores require: an address ending
  // in 0x5 gives 11, and an aligned one gives 16 % 16 = 0.
  size_t head = (16 - reinterpret_cast<uintptr_t>(to) % 16) % 16;
  if (head > bytes) head = bytes;
  std::memcpy(to, from, head);
  size_t done = head;
  for (; done + 64 <= bytes; done += 64) {
    // Unaligned loads, because only the destination was brought to a boundary.
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + done), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + done + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + done + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + done + 48), d);
  }
  for (; done + 16 <= bytes; done += 16)
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + done),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done)));
  std::memcpy(to + done, from + done, bytes - done);
#else
  std::memcpy(to, from, bytes);
#endif
}

void FinishStreamedRows() {
#if defined(__SSE2__)
  // Streaming stores are weakly ordered. The fence puts them ahead of any later store that
  // announces the copy as done.
  _mm_sfence();
#endif
}

// Row pitch alignment of the GPU memory that the software devices stand in for.
constexpr UINT kPitchAlignment = 256;

bool IsEven(UINT value) { return value % 2 == 0; }

}  // namespace

std::optional<PixelRect> PixelRect::At(UINT x, UINT y, UINT width, UINT height) {
  // Added in 64 bits so that the sum cannot wrap: x = 4294967295 with width 1 gives 4294967296 and
  // is refused, where 32 bits would give 0.
  const uint64_t right = uint64_t{x} + width;
  const uint64_t bottom = uint64_t{y} + height;
  if (right > UINT32_MAX || bottom > UINT32_MAX) return std::nullopt;
  return PixelRect{x, y, static_cast<UINT>(right), static_cast<UINT>(bottom)};
}

// Each of pitch_, size_ and bytes_ is computed from members before it, so their declaration order
// matters. NV12 at 1920x1080 has rows of 1920 bytes, a pitch of 2048 and 2048 * (1080 + 540) =
// 3317760 bytes.
PixelImage::PixelImage(PixelLayout layout, UINT width, UINT height)
    : layout_(layout),
      width_(width),
      height_(height),
      pitch_(static_cast<UINT>((RowBytes(width) + kPitchAlignment - 1) / kPitchAlignment * kPitchAlignment)),
      size_(size_t{pitch_} * (height + (layout.chroma420 ? height / 2 : 0))),
      bytes_(TakeZeroedPixelMemory(size_)) {}

uint8_t* PixelImage::PixelAddress(UINT x, UINT y) { return RowAddress(x, y, false); }

bool PixelImage::TakeOwnMemory(bool keepPixels) {
  if (bytes_.IsShared()) {
    try {
      // The new block is obtained and filled before bytes_ lets go of the old one, so running out
      // of memory leaves the image intact.
      PixelMemory own = TakePixelMemory(size_);
      if (keepPixels) std::memcpy(own.get(), bytes_.get(), size_);
      bytes_ = SharedPixelMemory(std::move(own));
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  // Needed for unshared memory too: a block still flagged as zero would later be handed to a new
  // texture without clearing, old pixels included.
  bytes_.MarkWritten();
  return true;
}

bool PixelImage::PrepareToWrite() { return TakeOwnMemory(true); }

bool PixelImage::PrepareToOverwriteAll() { return TakeOwnMemory(false); }

const uint8_t* PixelImage::RowAddress(UINT x, UINT row, bool chroma) const {
  // In an image 1080 rows high, chroma row 0 is row 1080 of the memory.
  const size_t firstRow = chroma ? height_ : 0;
  return bytes_.get() + (firstRow + row) * pitch_ + RowBytes(x);
}

uint8_t* PixelImage::RowAddress(UINT x, UINT row, bool chroma) {
  return const_cast<uint8_t*>(static_cast<const PixelImage*>(this)->RowAddress(x, row, chroma));
}

bool PixelImage::HoldsRegion(const PixelRect& rect) const {
  if (rect.left >= rect.right || rect.top >= rect.bottom) return false;
  if (rect.right > width_ || rect.bottom > height_) return false;
  if (!layout_.chroma420) return true;
  return IsEven(rect.left) && IsEven(rect.top) && IsEven(rect.right) && IsEven(rect.bottom);
}

bool PixelImage::IsWhole(const PixelRect& rect) const {
  return rect.left == 0 && rect.top == 0 && rect.right == width_ && rect.bottom == height_;
}

bool PixelImage::IsWholeCopy(const PixelImage& source, const PixelRect& from, UINT x, UINT y) const {
  return &source != this && source.layout_.bytesPerPixel == layout_.bytesPerPixel &&
         source.layout_.chroma420 == layout_.chroma420 && source.width_ == width_ &&
         source.height_ == height_ && source.pitch_ == pitch_ && IsWhole(from) && x == 0 && y == 0;
}

bool PixelImage::CopyRegion(const PixelImage& source, const PixelRect& from, UINT x, UINT y) {
  if (IsWholeCopy(source, from, x, y)) {
    // No pixels move; whichever image is written first while they share takes its own memory then.
    bytes_ = source.bytes_;
    return true;
  }
  // Comes before any row address is taken, since it may replace bytes_.
  if (!PrepareToWrite()) return false;
  const size_t rowBytes = RowBytes(from.Width());
  // Within one image the regions may overlap: walk the rows away from the overlap, and let
  // memmove deal with overlap inside a row.
  const bool bottomUp = &source == this && y > from.top;
  const UINT chromaRows = layout_.chroma420 ? from.Height() / 2 : 0;
  // A copy within one image never streams, as CopyRowStreamed cannot handle overlap. NV12 at
  // 1920x1080 moves 1920 * 1620 = 3110400 bytes and streams; at 640x480 it moves 460800 and does
  // not.
  const bool streamed = &source != this && rowBytes * (from.Height() + chromaRows) >= kStreamedCopyBytes;
  auto copyPlane = [&](UINT rows, UINT sourceRow, UINT destinationRow, bool chroma) {
    for (UINT i = 0; i < rows; ++i) {
      // Moving rows 0 to 3 down to row 2 starts with row 3; from the top, row 0 would overwrite
      // row 2 before it was read.
      const UINT r = bottomUp ? rows - 1 - i : i;
      uint8_t* to = RowAddress(x, destinationRow + r, chroma);
      const uint8_t* row = source.RowAddress(from.left, sourceRow + r, chroma);
      if (streamed) {
        CopyRowStreamed(to, row, rowBytes);
      } else {
        std::memmove(to, row, rowBytes);
      }
    }
  };
  copyPlane(from.Height(), from.top, y, false);
  // Only the rows are halved: interleaved U and V keep the byte offset and row length of luma.
  if (layout_.chroma420) copyPlane(chromaRows, from.top / 2, y / 2, true);
  if (streamed) FinishStreamedRows();
  return true;
}

bool PixelImage::Upload(const PixelRect& to, const uint8_t* source, size_t rowPitch) {
  if (!PrepareToWrite()) return false;
  const size_t rowBytes = RowBytes(to.Width());
  const UINT lumaRows = to.Height();
  for (UINT i = 0; i < lumaRows; ++i)
    std::memcpy(RowAddress(to.left, to.top + i, false), source + i * rowPitch, rowBytes);
  if (!layout_.chroma420) return true;
  // Chroma starts after the region's luma rows, not the image's: 4 rows at a pitch of 16 put it at
  // byte 64.
  const uint8_t* chromaSource = source + size_t{lumaRows} * rowPitch;
  for (UINT i = 0; i < lumaRows / 2; ++i)
    std::memcpy(RowAddress(to.left, to.top / 2 + i, true), chromaSource + i * rowPitch, rowBytes);
  return true;
}

}  // namespace winapi_d3d
