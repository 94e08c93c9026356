// WMI compares names, namespaces and query words without regard to ASCII case.
#pragma once

#include "winapi/types.h"

namespace winapi_machine {

bool EqualsIgnoringAsciiCase(const WCHAR* a, const WCHAR* b);
// When `text` starts with `prefix` (ignoring ASCII case), the rest of it; else null.
const WCHAR* AfterPrefixIgnoringAsciiCase(const WCHAR* text, const WCHAR* prefix);

}  // namespace winapi_machine
