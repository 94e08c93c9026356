// BSTR as Windows lays it out: a 32-bit byte count, then the UTF-16 units and a NUL.
// The BSTR points at the first unit.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "oleauto.h"
#include "winapi_machine.h"

namespace {

std::atomic<unsigned> g_liveBstrs{0};

// The byte count must fit its 32 bits.
constexpr UINT kMaxUnits = 0x7FFFFFFFu / sizeof(OLECHAR);

uint32_t* ByteCountOf(BSTR text) { return reinterpret_cast<uint32_t*>(text) - 1; }

size_t UnitCount(const OLECHAR* text) {
  size_t length = 0;
  while (text[length]) ++length;
  return length;
}

}  // namespace

extern "C" WINAPI_EXPORT BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  if (length > kMaxUnits) return nullptr;
  void* block = calloc(1, sizeof(uint32_t) + (static_cast<size_t>(length) + 1) * sizeof(OLECHAR));
  if (!block) return nullptr;
  *static_cast<uint32_t*>(block) = length * sizeof(OLECHAR);
  BSTR result = reinterpret_cast<BSTR>(static_cast<uint32_t*>(block) + 1);
  if (text) memcpy(result, text, length * sizeof(OLECHAR));
  ++g_liveBstrs;
  return result;
}

extern "C" WINAPI_EXPORT BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(UnitCount(text)));
}

extern "C" WINAPI_EXPORT void SysFreeString(BSTR text) {
  if (!text) return;
  free(ByteCountOf(text));
  --g_liveBstrs;
}

extern "C" WINAPI_EXPORT UINT SysStringLen(BSTR text) {
  return text ? *ByteCountOf(text) / sizeof(OLECHAR) : 0;
}

extern "C" WINAPI_EXPORT unsigned winapi_machine_live_bstrs(void) { return g_liveBstrs.load(); }
