// The adapter names on which the plug-in does not decode.
#pragma once

#include "platform/platform.h"

// 0 when any rule of refusedDeviceNames matches the upper-cased `name`, else 1.
// `name` is not changed.
int checkAMDDeviceName(const WCHAR* name);
