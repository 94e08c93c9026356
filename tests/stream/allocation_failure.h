// Fault injection for the plug-in's nothrow allocations (new (std::nothrow)), which
// is how it learns that memory is exhausted, and a count of a thread's allocations. This
// test program replaces the global operator new and new[] (plain and nothrow) and their
// deletes; until armed they behave as usual.
#pragma once

#include <cstddef>
#include <optional>

namespace alloc_test {

// Makes the n-th nothrow allocation from now on fail (1: the next one), once.
void FailNthNothrowAllocation(int n);
// Disarms; true when an armed failure was triggered since the last arming.
bool DisarmAndReportFailure();

// Allocations by operator new and new[], of every form, that the calling thread made so far.
long ThreadAllocationCount();

// Bytes currently allocated on the heap when the build has AddressSanitizer (which
// tracks them), otherwise nothing: leak checks in the tests run under linux-asan.
std::optional<size_t> LiveHeapBytes();

// Arms a failure for the lifetime of the object.
class ScopedNthAllocationFailure {
 public:
  explicit ScopedNthAllocationFailure(int n) { FailNthNothrowAllocation(n); }
  ~ScopedNthAllocationFailure() { DisarmAndReportFailure(); }
  ScopedNthAllocationFailure(const ScopedNthAllocationFailure&) = delete;
  ScopedNthAllocationFailure& operator=(const ScopedNthAllocationFailure&) = delete;
  bool Triggered() { return DisarmAndReportFailure(); }
};

}  // namespace alloc_test
