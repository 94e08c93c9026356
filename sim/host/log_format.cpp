// Formats log messages with the C runtime's own wide printf: winapi's on Linux, msvcrt's
// on Windows (this target builds without mingw's C99 printf, so %s takes wide text there
// too).
#include <cstdio>
#include <cwchar>

#include "host_state.h"

namespace qdx::host {

WideString FormatLogMessage(const WCHAR* format, va_list args) {
  if (!format) return {};
  va_list measuring;
  va_copy(measuring, args);
  const int length = _vscwprintf(format, measuring);
  va_end(measuring);
  if (length <= 0) return {};
  WideString text(static_cast<size_t>(length) + 1, 0);
  va_list writing;
  va_copy(writing, args);
  _vsnwprintf(text.data(), text.size(), format, writing);
  va_end(writing);
  text.resize(static_cast<size_t>(length));
  return text;
}

std::string ToUtf8(const WideString& text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), needed, nullptr, nullptr);
  return utf8;
}

}  // namespace qdx::host
