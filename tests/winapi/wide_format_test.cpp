// The wide printf of the Windows C runtime, as wsprintfW, _vsnwprintf and _vscwprintf
// give it: %s is wide text in a wide format, l is 32 bits, and each has its buffer rule.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "platform/platform.h"

namespace {

using Wide = std::u16string;

// Each case formats through wsprintfW with its own arguments.
struct FormatCase {
  const char* name;
  Wide (*format)();
  Wide expected;
};

template <class... Args>
Wide Format(const WCHAR* format, Args... args) {
  WCHAR buffer[1024];
  const int written = wsprintfW(buffer, format, args...);
  Wide text(buffer);
  EXPECT_EQ(written, static_cast<int>(text.size()));
  return text;
}

class WideFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WideFormatTest, Formats) { EXPECT_EQ(GetParam().format(), GetParam().expected); }

const FormatCase kCases[] = {
    {"WideStringForPercentS", [] { return Format(u"[%s|%ls|%ws]", u"dx9", u"dx11", u"w"); }, u"[dx9|dx11|w]"},
    {"NarrowStringForHsAndCapitalS", [] { return Format(u"%hs %S", "amf", "rt"); }, u"amf rt"},
    {"NarrowAnsiIsWindows1252", [] { return Format(u"%hs", "\x80"); }, u"\u20AC"},
    {"NullStrings", [] { return Format(u"%s %hs", static_cast<const WCHAR*>(nullptr), static_cast<const char*>(nullptr)); },
     u"(null) (null)"},
    {"StringWidthAndPrecision", [] { return Format(u"<%6s><%-6s><%.2s><%.1hs>", u"ab", u"ab", u"abc", "xyz"); },
     u"<    ab><ab    ><ab><x>"},
    {"Integers", [] { return Format(u"%d %i %u %d", 42, -7, 4000000000u, INT32_MIN); }, u"42 -7 4000000000 -2147483648"},
    {"Hex", [] { return Format(u"err:0x%08x %x %X %#x %#X", 0x1Au, 0xBEEFu, 0xBEEFu, 255u, 255u); },
     u"err:0x0000001a beef BEEF 0xff 0XFF"},
    {"LongIsThirtyTwoBits", [] { return Format(u"%ld %lu %lx", LONG{-5}, ULONG{4294967295u}, ULONG{0xABCDu}); },
     u"-5 4294967295 abcd"},
    {"SixtyFourBits", [] { return Format(u"%lld %I64d %I64u %llx", -9000000000LL, 9000000000LL, 18446744073709551615ULL,
                                         0x123456789ULL); },
     u"-9000000000 9000000000 18446744073709551615 123456789"},
    {"ShortAndChar", [] { return Format(u"%hd %hu %hhd", 70000, 70000, 300); }, u"4464 4464 44"},
    {"FlagsAndPadding", [] { return Format(u"[%5d][%-5d][%05d][%+d][% d][%.3d][%.0d]", 42, 42, -42, 5, 5, 7, 0); },
     u"[   42][42   ][-0042][+5][ 5][007][]"},
    {"StarWidthAndPrecision", [] { return Format(u"[%*d][%-*d][%.*s]", 4, 1, 4, 2, 2, u"wide"); }, u"[   1][2   ][wi]"},
    {"NegativeStarWidthLeftAligns", [] { return Format(u"[%*d]", -3, 9); }, u"[9  ]"},
    {"Characters", [] { return Format(u"%c%c%hc%C", u'A', 0x20AC, 'b', 'c'); }, u"A\u20ACbc"},
    {"PointerIsSixteenUpperHexDigits", [] { return Format(u"%p", reinterpret_cast<void*>(uintptr_t{0xABCDEF})); },
     u"0000000000ABCDEF"},
    {"Octal", [] { return Format(u"%o %#o", 8u, 8u); }, u"10 010"},
    {"PercentAndUnknown", [] { return Format(u"100%% %y %n", 1); }, u"100% %y %n"},
    {"Floats", [] { return Format(u"%.2f %e %g", 3.14159, 1.5, 0.25); }, u"3.14 1.500000e+00 0.25"},
    {"LogLineOfThePlugin",
     [] { return Format(u"error! %s[%d] %s err:0x%08x", u"CAMFDecoder", 101, u"InitDX11", 0x80004005u); },
     u"error! CAMFDecoder[101] InitDX11 err:0x80004005"},
};

INSTANTIATE_TEST_SUITE_P(Cases, WideFormatTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WsprintfW, CutsAt1024UnitsWithTheNul) {
  const Wide longText(1500, u'x');
  WCHAR buffer[1100];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  EXPECT_EQ(wsprintfW(buffer, u"%s", longText.c_str()), 1023);
  EXPECT_EQ(buffer[1023], 0);
  EXPECT_EQ(buffer[1024], u'#') << "nothing is written past 1024 units";
}

int Bounded(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = _vsnwprintf(buffer, count, format, args);
  va_end(args);
  return result;
}

int Measured(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = _vscwprintf(format, args);
  va_end(args);
  return result;
}

TEST(Vsnwprintf, NulOnlyWhenItFitsAndMinusOneWhenCut) {
  WCHAR buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  EXPECT_EQ(Bounded(buffer, 8, u"%d", 12345), 5);
  EXPECT_EQ(Wide(buffer), u"12345");

  std::fill(std::begin(buffer), std::end(buffer), u'#');
  EXPECT_EQ(Bounded(buffer, 5, u"%d", 12345), 5) << "exactly full: the length, without NUL";
  EXPECT_EQ(Wide(buffer, 6), u"12345#");

  std::fill(std::begin(buffer), std::end(buffer), u'#');
  EXPECT_EQ(Bounded(buffer, 3, u"%d", 12345), -1);
  EXPECT_EQ(Wide(buffer, 4), u"123#");

  EXPECT_EQ(Bounded(nullptr, 0, u"%s!", u"abc"), 4) << "a null buffer of 0 units measures";
  EXPECT_EQ(Bounded(nullptr, 4, u"x"), -1);
  EXPECT_EQ(Bounded(buffer, 8, nullptr), -1);
}

TEST(Vscwprintf, CountsTheUnitsWithoutTheNul) {
  EXPECT_EQ(Measured(u"%s=%08x", u"ab", 1u), 11);
  EXPECT_EQ(Measured(nullptr), -1);
}

}  // namespace
