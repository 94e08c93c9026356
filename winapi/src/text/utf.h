// Conversions between UTF-16, UTF-8 and the ANSI code page of the simulated system
// (Windows-1252), shared by the code-page functions, the wide formatter and the loader.
#pragma once

#include <string>

#include "winapi/types.h"

namespace winapi_text {

// Invalid UTF-8 becomes U+FFFD, one per maximal ill-formed subsequence; `valid` (may be
// null) is cleared when that happened.
std::u16string Utf8ToUtf16(const char* text, size_t length, bool* valid = nullptr);
// A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const WCHAR* text, size_t length);
std::u16string AnsiToUtf16(const char* text, size_t length);
// Units with no Windows-1252 byte become `defaultChar`; `usedDefault` (may be null) is set then.
std::string Utf16ToAnsi(const WCHAR* text, size_t length, char defaultChar, bool* usedDefault);

}  // namespace winapi_text
