// Memory for the pixels of surfaces and textures. Fresh memory costs a page fault a page
// (about 2 ms for a 1920x1080 texture here), where a GPU's allocator hands out video memory
// at once. So a fresh block is taken from the system already zero and left untouched: its
// faults fall to the first writer, for a texture that the device fills its copy engine,
// rather than to the thread that creates the texture. And large blocks that come back are
// kept, up to a bound in all, and handed out again for the next block of the same size:
// zeroed for a new texture, left as they are for a writer that overwrites them all. A
// block that comes back never written (a texture whose memory a whole copy replaced, say)
// is still zero and goes to a new texture as it is: zeroing it would pay its faults.
//
// Threading: safe from any thread; a block may come back on another thread than the one
// that took it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace winapi_d3d {

// Gives a block back to the kept ones, or frees it.
struct PixelMemoryReturn {
  size_t size = 0;
  // Whether the block holds only zeros: from TakeZeroedPixelMemory until its holder says it
  // writes it (MarkWritten).
  bool zero = false;
  void operator()(uint8_t* block) const;
};

using PixelMemory = std::unique_ptr<uint8_t[], PixelMemoryReturn>;

// `size` zero bytes. Throws std::bad_alloc when the memory cannot be had.
PixelMemory TakeZeroedPixelMemory(size_t size);
// `size` bytes of whatever they last held, for a writer that overwrites them all. Throws
// std::bad_alloc when the memory cannot be had.
PixelMemory TakePixelMemory(size_t size);
// Before the first write into `memory` that may leave a byte other than zero.
inline void MarkWritten(PixelMemory& memory) { memory.get_deleter().zero = false; }

}  // namespace winapi_d3d
