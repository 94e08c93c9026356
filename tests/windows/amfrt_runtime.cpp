/*
 * Looks up the runtime's control functions by name and hands callers either a complete table or
 * null.
 */
#include "amfrt_runtime.h"

#include <windows.h>

namespace qdx::wintest {
namespace {

template <class Fn>
bool Bind(HMODULE module, const char* name, Fn* fn) {
  *fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return *fn != nullptr;
}

}  // namespace

const AmfrtRuntime* AmfrtRuntime::Load() {
  // The static initializer runs once, so the outcome is kept for the life of the process: later
  // calls get the same table, or the same null without another attempt.
  static const AmfrtRuntime* runtime = []() -> const AmfrtRuntime* {
    HMODULE module = LoadLibraryW(L"amfrt64.dll");
    if (!module) return nullptr;
    auto* bound = new AmfrtRuntime();
    // The chain stops at the first name not found, and the partly filled table is then deleted, so
    // a caller that gets a table need not check single pointers.
    const bool complete = Bind(module, "amfrt_reset", &bound->reset) &&
                          Bind(module, "amfrt_set_backend", &bound->setBackend) &&
                          Bind(module, "amfrt_live_objects", &bound->liveObjects) &&
                          Bind(module, "amfrt_call_count", &bound->callCount) &&
                          Bind(module, "amfrt_fault_add", &bound->faultAdd) &&
                          Bind(module, "amfrt_fault_clear", &bound->faultClear);
    if (complete) return bound;
    delete bound;
    return nullptr;
  }();
  return runtime;
}

}  // namespace qdx::wintest
