/*
 * Keeps one fault slot per step in a global table under one mutex; a fault is not used up by being
 * asked for, but stays until overwritten or cleared.
 */
#include "wmi_faults.h"

#include <mutex>

namespace winapi_machine {
namespace {

struct Fault {
  // Kept apart from `result` so that a success code can be injected too: {true, S_OK} still counts
  // as a fault.
  bool active = false;
  HRESULT result = S_OK;
};

std::mutex g_faultsMutex;
Fault g_faults[WINAPI_WMI_STEP_COUNT];

}  // namespace

bool InjectedFailure(WinapiWmiStep step, HRESULT* result) {
  std::lock_guard<std::mutex> lock(g_faultsMutex);
  if (!g_faults[step].active) return false;
  *result = g_faults[step].result;
  return true;
}

void ClearWmiFaults() {
  std::lock_guard<std::mutex> lock(g_faultsMutex);
  for (Fault& fault : g_faults) fault = Fault{};
}

}  // namespace winapi_machine

extern "C" WINAPI_EXPORT void winapi_machine_fail_wmi_step(WinapiWmiStep step, HRESULT result) {
  using namespace winapi_machine;
  if (step < 0 || step >= WINAPI_WMI_STEP_COUNT) return;
  std::lock_guard<std::mutex> lock(g_faultsMutex);
  g_faults[step] = Fault{true, result};
}

extern "C" WINAPI_EXPORT void winapi_machine_clear_wmi_faults(void) { winapi_machine::ClearWmiFaults(); }
