// The wide string functions over UTF-16 text.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace {

TEST(WideString, LengthCopyAndConcatenate) {
  EXPECT_EQ(wcslen(u""), 0u);
  EXPECT_EQ(wcslen(u"C:\\host"), 7u);
  WCHAR path[32] = {};
  wcscpy(path, u"C:\\host");
  wcscat(path, u"\\libvantadec.dll");
  EXPECT_EQ(std::u16string(path), u"C:\\host\\libvantadec.dll");
}

TEST(WideString, BoundedCopyPadsOrLeavesUnterminated) {
  WCHAR out[6];
  std::fill(std::begin(out), std::end(out), u'#');
  wcsncpy(out, u"ab", 5);
  EXPECT_EQ(std::u16string(out, 6), std::u16string(u"ab\0\0\0#", 6));
  std::fill(std::begin(out), std::end(out), u'#');
  wcsncpy(out, u"abcdefgh", 3);
  EXPECT_EQ(std::u16string(out, 4), u"abc#") << "no NUL when the source is longer";
}

TEST(WideString, CompareAndSearch) {
  EXPECT_EQ(wcscmp(u"abc", u"abc"), 0);
  EXPECT_LT(wcscmp(u"abc", u"abd"), 0);
  EXPECT_GT(wcscmp(u"abc", u"ab"), 0);
  EXPECT_LT(wcscmp(u"\u00E9", u"\uFFFD"), 0) << "compares code units as unsigned";
  EXPECT_EQ(wcsncmp(u"abcX", u"abcY", 3), 0);
  const WCHAR* name = u"AMD RADEON RX 580";
  EXPECT_EQ(wcsstr(name, u"RADEON"), name + 4);
  EXPECT_EQ(wcsstr(name, u""), name);
  EXPECT_EQ(wcsstr(name, u"Radeon"), nullptr) << "case-sensitive";
  EXPECT_EQ(wcsstr(name, u"580 "), nullptr);
  WCHAR writable[] = u"xyz";
  EXPECT_EQ(wcsstr(writable, u"z"), writable + 2);
}

TEST(WideString, CaseMapsOnlyAsciiLetters) {
  EXPECT_EQ(towupper(u'a'), u'A');
  EXPECT_EQ(towupper(u'z'), u'Z');
  EXPECT_EQ(towupper(u'A'), u'A');
  EXPECT_EQ(towupper(u'1'), u'1');
  EXPECT_EQ(towupper(u'\u00E9'), u'\u00E9');
  EXPECT_EQ(towlower(u'Q'), u'q');
  EXPECT_EQ(towlower(u'['), u'[');
}

}  // namespace
