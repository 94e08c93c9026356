// A growable run of bytes for the access-unit splitter. Unlike std::vector it leaves new
// room uninitialised: every byte appended is written right away, and zero-filling it
// first would touch each byte of the stream once more.
//
// Threading: a plain value; one owner.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

class AvcByteBuffer {
 public:
  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  uint8_t& operator[](size_t offset) { return bytes_.get()[offset]; }
  uint8_t operator[](size_t offset) const { return bytes_.get()[offset]; }

  // Adds `count` bytes of undefined value at the end and returns where they begin.
  // Throws std::bad_alloc when no memory is left, as new does.
  uint8_t* Grow(size_t count) {
    if (count > capacity_ - size_) {
      size_t capacity = capacity_ ? capacity_ : kInitialCapacity;
      while (capacity - size_ < count) capacity *= 2;
      // realloc can move large blocks by remapping their pages instead of copying them.
      void* grown = std::realloc(bytes_.get(), capacity);
      if (!grown) throw std::bad_alloc();
      bytes_.release();
      bytes_.reset(static_cast<uint8_t*>(grown));
      capacity_ = capacity;
    }
    uint8_t* room = bytes_.get() + size_;
    size_ += count;
    return room;
  }
  // Keeps the first `size` bytes (size <= size()).
  void Shrink(size_t size) {
    assert(size <= size_);
    size_ = size;
  }
  // Takes out the bytes [from, to), moving those after them down.
  void Erase(size_t from, size_t to) {
    assert(from <= to && to <= size_);
    if (to < size_) std::memmove(bytes_.get() + from, bytes_.get() + to, size_ - to);
    size_ -= to - from;
  }

 private:
  struct Free {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  static constexpr size_t kInitialCapacity = 64 * 1024;
  std::unique_ptr<uint8_t, Free> bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};
