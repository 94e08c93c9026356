// MultiByteToWideChar and WideCharToMultiByte with the Windows contract on lengths,
// buffer sizes and errors.
#include <cstring>
#include <string>

#include "utf.h"
#include "winapi/errors.h"
#include "winapi/text.h"

namespace {

constexpr UINT kWindows1252 = 1252;

// CP_ACP is fixed to Windows-1252 here, so results do not depend on the host's locale.
bool IsAnsi(UINT codePage) { return codePage == CP_ACP || codePage == kWindows1252; }

// Returns 0, the failure result of both conversions, so that a caller can set the error and leave
// in one statement.
int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// Hands over a converted text under the size rules shared by both directions.
template <class Unit>
int Deliver(const std::basic_string<Unit>& converted, Unit* destination, int destinationLength) {
  const size_t needed = converted.size();
  // A destination length of 0 asks for the size and writes nothing. "Hi" with source length -1
  // needs 3 units: length 0 returns 3, length 2 fails without a partial copy, and length 3 copies
  // all.
  if (destinationLength == 0) return static_cast<int>(needed);
  if (needed > static_cast<size_t>(destinationLength)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(destination, converted.data(), needed * sizeof(Unit));
  return static_cast<int>(needed);
}

// A negative source length, not only -1, means a NUL-terminated source, as on Windows.
template <class Unit>
bool BadLengths(const void* source, int sourceLength, const Unit* destination, int destinationLength) {
  // A null destination is allowed only together with length 0, the size query.
  return !source || sourceLength == 0 || destinationLength < 0 || (!destination && destinationLength != 0);
}

size_t WideLength(LPCWSTR text) {
  size_t length = 0;
  while (text[length]) ++length;
  return length;
}

}  // namespace

extern "C" {

WINAPI_EXPORT int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength,
                                      LPWSTR destination, int destinationLength) {
  if (BadLengths(source, sourceLength, destination, destinationLength)) return Fail(ERROR_INVALID_PARAMETER);
  // The + 1 takes in the NUL, so it is converted and counted too. With an explicit length no
  // terminator is added to the output.
  const size_t length = sourceLength < 0 ? std::strlen(source) + 1 : static_cast<size_t>(sourceLength);
  std::u16string converted;
  if (codePage == CP_UTF8) {
    if (flags & ~MB_ERR_INVALID_CHARS) return Fail(ERROR_INVALID_FLAGS);
    bool valid = true;
    converted = winapi_text::Utf8ToUtf16(source, length, &valid);
    // Without the flag, malformed input still succeeds, with U+FFFD standing in the converted
    // text.
    if (!valid && (flags & MB_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  } else if (IsAnsi(codePage)) {
    // MB_ERR_INVALID_CHARS is accepted but changes nothing, since each Windows-1252 byte has a
    // mapping.
    if (flags & ~(MB_PRECOMPOSED | MB_ERR_INVALID_CHARS)) return Fail(ERROR_INVALID_FLAGS);
    converted = winapi_text::AnsiToUtf16(source, length);
  } else {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  return Deliver(converted, destination, destinationLength);
}

WINAPI_EXPORT int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength,
                                      LPSTR destination, int destinationLength, LPCSTR defaultChar,
                                      BOOL* usedDefaultChar) {
  if (BadLengths(source, sourceLength, destination, destinationLength)) return Fail(ERROR_INVALID_PARAMETER);
  const size_t length = sourceLength < 0 ? WideLength(source) + 1 : static_cast<size_t>(sourceLength);
  std::string converted;
  if (codePage == CP_UTF8) {
    if (flags != 0) return Fail(ERROR_INVALID_FLAGS);
    // The default character applies only to the ANSI branch; passing either argument with UTF-8 is
    // an error.
    if (defaultChar || usedDefaultChar) return Fail(ERROR_INVALID_PARAMETER);
    converted = winapi_text::Utf16ToUtf8(source, length);
  } else if (IsAnsi(codePage)) {
    if (flags & ~WC_NO_BEST_FIT_CHARS) return Fail(ERROR_INVALID_FLAGS);
    bool usedDefault = false;
    // Only the first byte of `defaultChar` is used.
    converted = winapi_text::Utf16ToAnsi(source, length, defaultChar ? *defaultChar : '?', &usedDefault);
    // Set before Deliver, so the caller gets the answer even from a size query or when the buffer
    // is too small.
    if (usedDefaultChar) *usedDefaultChar = usedDefault ? TRUE : FALSE;
  } else {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  return Deliver(converted, destination, destinationLength);
}

}  // extern "C"
