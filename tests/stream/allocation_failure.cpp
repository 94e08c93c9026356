#include "tests/stream/allocation_failure.h"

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

std::optional<size_t> LiveHeapBytes() {
#ifdef QDX_TEST_HAS_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return std::nullopt;
#endif
}

}  // namespace alloc_test

// The replacements hand on to the ordinary operators, so that every block is still
// freed through the matching delete or delete[] (and the sanitizer keeps checking).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (alloc_test::ShouldFail()) return nullptr;
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (alloc_test::ShouldFail()) return nullptr;
  try {
    return ::operator new[](size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
