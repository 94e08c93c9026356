// Memory for the pixels of surfaces and textures. Fresh memory costs the thread that
// creates a texture its page faults and zeroing (about a millisecond for a 1920x1080 one on
// a loaded machine), where a GPU's allocator hands out video memory at once; so large
// blocks that come back are kept, up to a bound in all, and handed out again, zeroed, for
// the next block of the same size.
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
  void operator()(uint8_t* block) const;
};

using PixelMemory = std::unique_ptr<uint8_t[], PixelMemoryReturn>;

// `size` zero bytes. Throws std::bad_alloc when the memory cannot be had.
PixelMemory TakeZeroedPixelMemory(size_t size);

}  // namespace winapi_d3d
