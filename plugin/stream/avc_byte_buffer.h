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
  uint8_t* data() { return m_bytes.get(); }
  const uint8_t* data() const { return m_bytes.get(); }
  size_t size() const { return m_size; }
  uint8_t& operator[](size_t offset) { return m_bytes.get()[offset]; }
  uint8_t operator[](size_t offset) const { return m_bytes.get()[offset]; }

  // Adds `count` bytes of undefined value at the end and returns where they begin.
  // Throws std::bad_alloc when no memory is left, as new does.
  uint8_t* Grow(size_t count) {
    if (count > m_capacity - m_size) {
      size_t capacity = m_capacity ? m_capacity : kInitialCapacity;
      while (capacity - m_size < count) capacity *= 2;
      // realloc can move large blocks by remapping their pages instead of copying them.
      void* grown = std::realloc(m_bytes.get(), capacity);
      if (!grown) throw std::bad_alloc();
      m_bytes.release();
      m_bytes.reset(static_cast<uint8_t*>(grown));
      m_capacity = capacity;
    }
    uint8_t* room = m_bytes.get() + m_size;
    m_size += count;
    return room;
  }
  // Keeps the first `size` bytes (size <= size()).
  void Shrink(size_t size) {
    assert(size <= m_size);
    m_size = size;
  }
  // Takes out the bytes [from, to), moving those after them down.
  void Erase(size_t from, size_t to) {
    assert(from <= to && to <= m_size);
    if (to < m_size) std::memmove(m_bytes.get() + from, m_bytes.get() + to, m_size - to);
    m_size -= to - from;
  }

 private:
  struct Free {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  static constexpr size_t kInitialCapacity = 64 * 1024;
  std::unique_ptr<uint8_t, Free> m_bytes;
  size_t m_size = 0;
  size_t m_capacity = 0;
};
