// UTF-16 strings: the wide string functions over WCHAR (char16_t), code page
// conversion and the Windows flavour of wide printf, where %s takes wide text.
#pragma once

#include <cstdarg>

#include "winapi/export.h"
#include "winapi/types.h"

#define CP_ACP 0u
#define CP_UTF8 65001u

extern "C" {
// The ANSI code page of the simulated system is Windows-1252.
WINAPI_EXPORT int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength,
                                      LPWSTR destination, int destinationLength);
WINAPI_EXPORT int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength,
                                      LPSTR destination, int destinationLength, LPCSTR defaultChar,
                                      BOOL* usedDefaultChar);
// Output is cut at 1024 units as on Windows; returns the units written without the NUL.
WINAPI_EXPORT int wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
WINAPI_EXPORT int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args);
// Bounded form, as in the Windows C runtime: returns -1 when the output was cut.
WINAPI_EXPORT int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);
}

// Wide string functions on UTF-16 text. They overload the C library's wchar_t
// functions, so code written against the Win32 names compiles unchanged.
size_t wcslen(const WCHAR* s);
WCHAR* wcscpy(WCHAR* destination, const WCHAR* source);
WCHAR* wcsncpy(WCHAR* destination, const WCHAR* source, size_t count);
WCHAR* wcscat(WCHAR* destination, const WCHAR* source);
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count);
const WCHAR* wcsstr(const WCHAR* haystack, const WCHAR* needle);
WCHAR* wcsstr(WCHAR* haystack, const WCHAR* needle);
WCHAR towupper(WCHAR c);
WCHAR towlower(WCHAR c);
