#include "tests/stream/allocation_failure.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QDX_TEST_HAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QDX_TEST_HAS_ASAN 1
#endif
#endif

#ifdef QDX_TEST_HAS_ASAN
// The sanitizer runtime's count of live heap bytes (gcc ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace alloc_test {
namespace {

// The tests are single-threaded; nothing else in the program allocates nothrow.
int g_countdown = 0;  // 0: disarmed
bool g_triggered = false;
thread_local long t_allocations = 0;

bool ShouldFail() {
  if (g_countdown == 0) return false;
  if (--g_countdown > 0) return false;
  g_triggered = true;
  return true;
}

}  // namespace

void FailNthNothrowAllocation(int n) {
  g_countdown = n;
  g_triggered = false;
}

bool DisarmAndReportFailure() {
  g_countdown = 0;
  return g_triggered;
}

long ThreadAllocationCount() { return t_allocations; }

std::optional<size_t> LiveHeapBytes() {
#ifdef QDX_TEST_HAS_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return std::nullopt;
#endif
}

}  // namespace alloc_test

// Every form allocates with malloc and frees with free, so that each block is freed
// through its own kind (and the sanitizer, which watches malloc, keeps checking).
namespace {

void* Allocate(std::size_t size) noexcept {
  ++alloc_test::t_allocations;
  return std::malloc(size ? size : 1);
}

void* AllocateOrThrow(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return alloc_test::ShouldFail() ? nullptr : Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return alloc_test::ShouldFail() ? nullptr : Allocate(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
