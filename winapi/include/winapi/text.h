// UTF-16 strings: the wide string functions over WCHAR (char16_t), code page
// conversion and the Windows flavour of wide printf, where %s takes wide text.
#pragma once

#include <cstdarg>

#include "winapi/export.h"
#include "winapi/types.h"

#define CP_ACP 0u
#define CP_UTF8 65001u

#define MB_PRECOMPOSED 0x00000001u
#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_NO_BEST_FIT_CHARS 0x00000400u

extern "C" {
// The ANSI code page of the simulated system is Windows-1252 (CP_ACP, or 1252 by number);
// CP_UTF8 is the other one known. The Windows contract: a source length of -1 converts
// up to and including the NUL; a destination length of 0 returns the units needed;
// too small a destination fails with ERROR_INSUFFICIENT_BUFFER; a failure returns 0.
// With MB_ERR_INVALID_CHARS, invalid UTF-8 fails with ERROR_NO_UNICODE_TRANSLATION;
// without it, it becomes U+FFFD.
WINAPI_EXPORT int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength,
                                      LPWSTR destination, int destinationLength);
WINAPI_EXPORT int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength,
                                      LPSTR destination, int destinationLength, LPCSTR defaultChar,
                                      BOOL* usedDefaultChar);
// The wide formatter of the Windows C runtime. In a wide format, %s, %ls, %ws and %c take
// wide text (UTF-16), %hs, %S and %hc narrow ANSI text; sizes h, l (32 bits, as on
// Windows), ll, I64, I32, I; conversions d i u o x X c s p e f g a and their capitals;
// flags - + space # 0, width and precision (also *). A null string prints "(null)";
// %p prints 16 upper-case hex digits; %n and unknown conversions are copied literally.
// wsprintfW writes at most 1024 units, the NUL included, as on Windows; it returns the
// units written without the NUL.
WINAPI_EXPORT int wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
WINAPI_EXPORT int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args);
// Bounded form: writes at most `count` units, with the NUL only when it fits; returns the
// length, or -1 when the output was cut. A null buffer with `count` 0 returns the length.
WINAPI_EXPORT int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);
// The length that the format gives, without the NUL; -1 for a null format.
WINAPI_EXPORT int _vscwprintf(const WCHAR* format, va_list args);
}

// Wide string functions on UTF-16 text. They overload the C library's wchar_t
// functions, so code written against the Win32 names compiles unchanged. Inline, so that
// every module has its own copy and nothing crosses the library boundary. towupper and
// towlower change only the ASCII letters, as the Windows C runtime does in the "C" locale.
inline size_t wcslen(const WCHAR* s) {
  size_t length = 0;
  while (s[length]) ++length;
  return length;
}
inline WCHAR* wcscpy(WCHAR* destination, const WCHAR* source) {
  WCHAR* out = destination;
  while ((*out++ = *source++)) {
  }
  return destination;
}
// As the C function: pads with NULs up to `count`, and adds no NUL when `source` is longer.
inline WCHAR* wcsncpy(WCHAR* destination, const WCHAR* source, size_t count) {
  size_t i = 0;
  for (; i < count && source[i]; ++i) destination[i] = source[i];
  for (; i < count; ++i) destination[i] = 0;
  return destination;
}
inline WCHAR* wcscat(WCHAR* destination, const WCHAR* source) {
  wcscpy(destination + wcslen(destination), source);
  return destination;
}
inline int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    if (!a[i]) return 0;
  }
  return 0;
}
inline int wcscmp(const WCHAR* a, const WCHAR* b) { return wcsncmp(a, b, static_cast<size_t>(-1)); }
inline const WCHAR* wcsstr(const WCHAR* haystack, const WCHAR* needle) {
  const size_t needleLength = wcslen(needle);
  for (const WCHAR* p = haystack;; ++p) {
    if (wcsncmp(p, needle, needleLength) == 0) return p;
    if (!*p) return nullptr;
  }
}
inline WCHAR* wcsstr(WCHAR* haystack, const WCHAR* needle) {
  return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(haystack), needle));
}
inline WCHAR towupper(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - u'a' + u'A') : c; }
inline WCHAR towlower(WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c - u'A' + u'a') : c; }
