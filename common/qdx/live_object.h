// Counts live objects by kind, so that tests can prove nothing leaks: an object holds a
// LiveObject member, counted from the member's construction to its destruction. Kind is
// an enum of kKinds values numbered from 0; each instantiation keeps its own counts, one
// set per module that uses it.
//
// Threading: safe from any thread.
#pragma once

#include <atomic>
#include <cstddef>

namespace qdx {

template <typename Kind, size_t kKinds>
class LiveObject {
 public:
  explicit LiveObject(Kind kind) : kind_(kind) { ++counts_[Index(kind_)]; }
  ~LiveObject() { --counts_[Index(kind_)]; }
  LiveObject(const LiveObject&) = delete;
  LiveObject& operator=(const LiveObject&) = delete;

  static long Count(Kind kind) { return counts_[Index(kind)].load(); }
  static long Total() {
    long total = 0;
    for (const auto& count : counts_) total += count.load();
    return total;
  }

 private:
  static size_t Index(Kind kind) { return static_cast<size_t>(kind); }

  static inline std::atomic<long> counts_[kKinds] = {};
  const Kind kind_;
};

}  // namespace qdx
