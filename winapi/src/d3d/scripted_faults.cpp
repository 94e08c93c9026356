/*
 * Makes a chosen API call fail once, on its nth use from now, by a countdown per call that one
 * mutex guards.
 */
#include "scripted_faults.h"

#include <mutex>

namespace winapi_d3d {
namespace {

struct Script {
  unsigned callsToFailure = 0;  // 0: nothing scripted
  HRESULT result = S_OK;
};

std::mutex g_scriptsMutex;
Script g_scripts[WINAPI_D3D_CALL_COUNT];

bool IsScriptable(WinapiD3DCall call) { return static_cast<unsigned>(call) < WINAPI_D3D_CALL_COUNT; }

}  // namespace

bool TakeScriptedFailure(WinapiD3DCall call, HRESULT* result) {
  std::lock_guard<std::mutex> lock(g_scriptsMutex);
  Script& script = g_scripts[call];
  // With nth = 3 the count goes to 2, then 1, and the third call reaches 0 and fails. Zero is
  // tested first, since decrementing it would wrap.
  if (script.callsToFailure == 0 || --script.callsToFailure != 0) return false;
  *result = script.result;
  return true;
}

}  // namespace winapi_d3d

extern "C" WINAPI_EXPORT void winapi_d3d_fail_call(WinapiD3DCall call, unsigned nth, HRESULT result) {
  using namespace winapi_d3d;
  // Keeps an out-of-range value from indexing past g_scripts.
  if (!IsScriptable(call)) return;
  std::lock_guard<std::mutex> lock(g_scriptsMutex);
  g_scripts[call] = Script{nth, result};
}

extern "C" WINAPI_EXPORT void winapi_d3d_clear_faults(void) {
  using namespace winapi_d3d;
  std::lock_guard<std::mutex> lock(g_scriptsMutex);
  for (Script& script : g_scripts) script = Script{};
}
