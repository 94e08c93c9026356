// The wide string functions over UTF-16 text.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace {

using Wide = std::basic_string<WCHAR>;

TEST(WideString, LengthCopyAndConcatenate) {
  // Lengths count UTF-16 code units without the NUL. The escaped backslash is one unit, so
  // `C:\host` gives 7.
  EXPECT_EQ(wcslen(W("")), 0u);
  EXPECT_EQ(wcslen(W("C:\\host")), 7u);
  WCHAR path[32] = {};
  wcscpy(path, W("C:\\host"));
  wcscat(path, W("\\libvantadec.dll"));
  EXPECT_EQ(Wide(path), W("C:\\host\\libvantadec.dll"));
}

TEST(WideString, BoundedCopyPadsOrLeavesUnterminated) {
  WCHAR out[6];
  std::fill(std::begin(out), std::end(out), W('#'));
  // The count of 5 covers the two letters and three NULs of padding; the sixth unit keeps its '#'.
  // The comparison passes an explicit length of 6 because a plain construction would stop at the
  // first NUL.
  wcsncpy(out, W("ab"), 5);
  EXPECT_EQ(Wide(out, 6), Wide(W("ab\0\0\0#"), 6));
  std::fill(std::begin(out), std::end(out), W('#'));
  wcsncpy(out, W("abcdefgh"), 3);
  EXPECT_EQ(Wide(out, 4), W("abc#")) << "no NUL when the source is longer";
}

TEST(WideString, CompareAndSearch) {
  EXPECT_EQ(wcscmp(W("abc"), W("abc")), 0);
  EXPECT_LT(wcscmp(W("abc"), W("abd")), 0);
  EXPECT_GT(wcscmp(W("abc"), W("ab")), 0);
  // Read as signed 16-bit values, 0xFFFD would be -3 and would sort before 0x00E9.
  EXPECT_LT(wcscmp(W("\u00E9"), W("\uFFFD")), 0) << "compares code units as unsigned";
  EXPECT_EQ(wcsncmp(W("abcX"), W("abcY"), 3), 0);
  const WCHAR* name = W("AMD RADEON RX 580");
  EXPECT_EQ(wcsstr(name, W("RADEON")), name + 4);
  EXPECT_EQ(wcsstr(name, W("")), name);
  EXPECT_EQ(wcsstr(name, W("Radeon")), nullptr) << "case-sensitive";
  // The text ends right after "580", so the search has to stop at the NUL and not match the
  // trailing blank beyond it.
  EXPECT_EQ(wcsstr(name, W("580 ")), nullptr);
  WCHAR writable[] = W("xyz");
  EXPECT_EQ(wcsstr(writable, W("z")), writable + 2);
}

TEST(WideString, CaseMapsOnlyAsciiLetters) {
  EXPECT_EQ(towupper(W('a')), W('A'));
  EXPECT_EQ(towupper(W('z')), W('Z'));
  EXPECT_EQ(towupper(W('A')), W('A'));
  EXPECT_EQ(towupper(W('1')), W('1'));
  EXPECT_EQ(towupper(W('\u00E9')), W('\u00E9'));
  EXPECT_EQ(towlower(W('Q')), W('q'));
  // '[' directly follows 'Z' in ASCII, so a range check one too wide would change it.
  EXPECT_EQ(towlower(W('[')), W('['));
}

}  // namespace
