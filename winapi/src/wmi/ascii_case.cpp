/*
 * Compares text unit by unit after folding a-z to A-Z; equality is a prefix match that leaves
 * nothing over.
 */
#include "ascii_case.h"

namespace winapi_machine {
namespace {

WCHAR FoldAscii(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - u'a' + u'A') : c; }

}  // namespace

const WCHAR* AfterPrefixIgnoringAsciiCase(const WCHAR* text, const WCHAR* prefix) {
  // A text shorter than the prefix fails at its own NUL, so nothing beyond it is read.
  for (; *prefix; ++text, ++prefix)
    if (FoldAscii(*text) != FoldAscii(*prefix)) return nullptr;
  return text;
}

bool EqualsIgnoringAsciiCase(const WCHAR* a, const WCHAR* b) {
  const WCHAR* rest = AfterPrefixIgnoringAsciiCase(a, b);
  return rest && *rest == 0;
}

}  // namespace winapi_machine
