// wsprintfW, wvsprintfW, _vsnwprintf and _vscwprintf: the wide formatter with each one's
// buffer rule.
#include <cerrno>
#include <cstring>

#include "wide_format.h"
#include "winapi/text.h"

namespace {

// wsprintfW writes at most this many units, the terminating NUL included.
constexpr size_t kWsprintfLimit = 1024;

}  // namespace

extern "C" {

WINAPI_EXPORT int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args) {
  if (!buffer) return 0;
  if (!format) {
    buffer[0] = 0;
    return 0;
  }
  std::u16string text = winapi_text::FormatWide(format, args);
  if (text.size() > kWsprintfLimit - 1) text.resize(kWsprintfLimit - 1);
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return static_cast<int>(text.size());
}

WINAPI_EXPORT int wsprintfW(LPWSTR buffer, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  const int written = wvsprintfW(buffer, format, args);
  va_end(args);
  return written;
}

WINAPI_EXPORT int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args) {
  if (!format || (!buffer && count != 0)) {
    errno = EINVAL;
    return -1;
  }
  const std::u16string text = winapi_text::FormatWide(format, args);
  if (!buffer) return static_cast<int>(text.size());  // count 0: the length that is needed
  // As the Windows C runtime does: a NUL only when it fits; -1 when the text was cut.
  const size_t copied = text.size() < count ? text.size() : count;
  std::memcpy(buffer, text.data(), copied * sizeof(WCHAR));
  if (text.size() < count) buffer[text.size()] = 0;
  return text.size() <= count ? static_cast<int>(text.size()) : -1;
}

WINAPI_EXPORT int _vscwprintf(const WCHAR* format, va_list args) {
  if (!format) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(winapi_text::FormatWide(format, args).size());
}

}  // extern "C"
