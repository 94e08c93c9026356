// The WMI failures that tests inject through winapi_machine.h.
#pragma once

#include "winapi_machine.h"

namespace winapi_machine {

// True, with the result to return, when a failure of `step` is injected. Every WMI
// entry point that can fail asks this first.
bool InjectedFailure(WinapiWmiStep step, HRESULT* result);
void ClearWmiFaults();

}  // namespace winapi_machine
