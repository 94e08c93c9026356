// The failures that tests script through winapi_d3d_control.h.
#pragma once

#include "winapi_d3d_control.h"

namespace winapi_d3d {

// Counts one call of `call`; true, with the result to return, when the script says that
// this call fails. Every entry point that can be scripted asks this first.
bool TakeScriptedFailure(WinapiD3DCall call, HRESULT* result);

}  // namespace winapi_d3d
