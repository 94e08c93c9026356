// Pixel memory that several images hold at once while they show the same picture: a copy of
// a whole image to another of the same shape hands the destination the source's memory
// instead of copying it, as a GPU driver renames memory. Memory is written only while one
// holder alone holds it, so an image that shares must take memory of its own before it
// writes (see PixelImage).
//
// Threading: holders of the same memory may be made, copied and destroyed on different
// threads at once; one holder object is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel_memory.h"

namespace winapi_d3d {

class SharedPixelMemory {
 public:
  // The sole holder of `memory`.
  explicit SharedPixelMemory(PixelMemory memory);
  SharedPixelMemory(const SharedPixelMemory& other);
  SharedPixelMemory& operator=(const SharedPixelMemory& other);
  // The memory goes back (pixel_memory.h) when its last holder goes.
  ~SharedPixelMemory();

  uint8_t* get() const;
  // The sole holder, before it writes (see MarkWritten in pixel_memory.h).
  void MarkWritten();
  // Whether another holder holds this memory too. When it answers false, every access that
  // the other holders made before they let go happened before the call returned, so this
  // holder may write.
  bool IsShared() const;

 private:
  struct Block;
  void Drop();

  Block* block_;
};

}  // namespace winapi_d3d
