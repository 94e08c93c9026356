// The wide printf engine of the Windows C runtime, as text.h describes it.
#pragma once

#include <cstdarg>
#include <string>

#include "winapi/types.h"

namespace winapi_text {

// Formats the whole output; the callers cut it to their buffers. `args` is consumed.
std::u16string FormatWide(const WCHAR* format, va_list args);

}  // namespace winapi_text
