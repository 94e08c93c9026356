// The wide printf of the Windows C runtime, as _vsnwprintf and _vscwprintf give it (the host's
// log formats with them): %s is wide text in a wide format, l is 32 bits; and the buffer rule
// of each, and of wsprintfW.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "platform/platform.h"

namespace {

using Wide = std::basic_string<WCHAR>;

// The tests pass variadic arguments through thin wrappers to the va_list functions and compare
// both the text and the returned count. The table of cases checks conversions in a buffer with
// ample room, while the later tests use small or missing buffers to check where writing stops.
// Those fill the buffer with a marker first, so that a unit left untouched can be told from one
// that was written.
int Bounded(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = _vsnwprintf(buffer, count, format, args);
  va_end(args);
  return result;
}

// Each case formats through _vsnwprintf with its own arguments.
struct FormatCase {
  const char* name;
  Wide (*format)();
  // Compared whole, so padding and letter case count too.
  Wide expected;
};

template <class... Args>
Wide Format(const WCHAR* format, Args... args) {
  // A case's result must stay under 1024 units: the NUL is written only when it fits, and the
  // string below is read up to it.
  WCHAR buffer[1024];
  const int written = Bounded(buffer, 1024, format, args...);
  Wide text(buffer);
  // Checks the returned count for every case, besides the text.
  EXPECT_EQ(written, static_cast<int>(text.size()));
  return text;
}

class WideFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WideFormatTest, Formats) { EXPECT_EQ(GetParam().format(), GetParam().expected); }

// Some expected values come from narrowing: 70000 as a 16-bit short is 70000 - 65536 = 4464, and
// 300 as a char is 300 - 256 = 44. The width in %05d includes the sign, so -42 becomes -0042, and
// %.0d prints nothing at all for 0.
const FormatCase kCases[] = {
    {"WideStringForPercentS", [] { return Format(W("[%s|%ls|%ws]"), W("dx9"), W("dx11"), W("w")); },
     W("[dx9|dx11|w]")},
    {"NarrowStringForHsAndCapitalS", [] { return Format(W("%hs %S"), "amf", "rt"); }, W("amf rt")},
    {"NarrowAnsiIsWindows1252", [] { return Format(W("%hs"), "\x80"); }, W("\u20AC")},
    {"NullStrings",
     [] {
       // The casts give each null the pointer type that its conversion reads from the variable
       // arguments.
       return Format(W("%s %hs"), static_cast<const WCHAR*>(nullptr), static_cast<const char*>(nullptr));
     },
     W("(null) (null)")},
    {"StringWidthAndPrecision",
     [] { return Format(W("<%6s><%-6s><%.2s><%.1hs>"), W("ab"), W("ab"), W("abc"), "xyz"); },
     W("<    ab><ab    ><ab><x>")},
    {"Integers", [] { return Format(W("%d %i %u %d"), 42, -7, 4000000000u, INT32_MIN); },
     W("42 -7 4000000000 -2147483648")},
    {"Hex", [] { return Format(W("err:0x%08x %x %X %#x %#X"), 0x1Au, 0xBEEFu, 0xBEEFu, 255u, 255u); },
     W("err:0x0000001a beef BEEF 0xff 0XFF")},
    {"LongIsThirtyTwoBits",
     [] { return Format(W("%ld %lu %lx"), LONG{-5}, ULONG{4294967295u}, ULONG{0xABCDu}); },
     W("-5 4294967295 abcd")},
    {"SixtyFourBits",
     [] {
       // Both spellings, ll and I64, must take a full 64-bit argument; if one took 32 bits, these
       // values would be cut.
       return Format(W("%lld %I64d %I64u %llx"), -9000000000LL, 9000000000LL, 18446744073709551615ULL,
                     0x123456789ULL);
     },
     W("-9000000000 9000000000 18446744073709551615 123456789")},
    {"ShortAndChar", [] { return Format(W("%hd %hu %hhd"), 70000, 70000, 300); }, W("4464 4464 44")},
    {"FlagsAndPadding",
     [] { return Format(W("[%5d][%-5d][%05d][%+d][% d][%.3d][%.0d]"), 42, 42, -42, 5, 5, 7, 0); },
     W("[   42][42   ][-0042][+5][ 5][007][]")},
    {"StarWidthAndPrecision", [] { return Format(W("[%*d][%-*d][%.*s]"), 4, 1, 4, 2, 2, W("wide")); },
     W("[   1][2   ][wi]")},
    {"NegativeStarWidthLeftAligns", [] { return Format(W("[%*d]"), -3, 9); }, W("[9  ]")},
    {"Characters", [] { return Format(W("%c%c%hc%C"), W('A'), 0x20AC, 'b', 'c'); }, W("A\u20ACbc")},
    {"PointerIsSixteenUpperHexDigits",
     [] { return Format(W("%p"), reinterpret_cast<void*>(uintptr_t{0xABCDEF})); }, W("0000000000ABCDEF")},
    {"Octal", [] { return Format(W("%o %#o"), 8u, 8u); }, W("10 010")},
    {"PercentAndUnknown", [] { return Format(W("100%% %y"), 1); }, W("100% %y")},
    // %n would store the count through the next argument: it is written out instead.
    {"CountIsNotStored", [] { return Format(W("%n"), 1); }, W("%n")},
    {"Floats", [] { return Format(W("%.2f %e %g"), 3.14159, 1.5, 0.25); }, W("3.14 1.500000e+00 0.25")},
    {"LogLineOfThePlugin",
     [] {
       return Format(W("error! %s[%d] %s err:0x%08x"), W("CAMFDecoder"), 101, W("InitDX11"), 0x80004005u);
     },
     W("error! CAMFDecoder[101] InitDX11 err:0x80004005")},
};

INSTANTIATE_TEST_SUITE_P(Cases, WideFormatTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WsprintfW, CutsAt1024UnitsWithTheNul) {
  const Wide longText(1500, W('x'));
  // Larger than the 1024-unit limit, so that a write past it lands in this array and shows as a
  // lost marker.
  WCHAR buffer[1100];
  std::fill(std::begin(buffer), std::end(buffer), W('#'));
  // 1023 characters are kept from the 1500, and the NUL takes the last of the 1024 units.
  EXPECT_EQ(wsprintfW(buffer, W("%s"), longText.c_str()), 1023);
  EXPECT_EQ(buffer[1023], 0);
  EXPECT_EQ(buffer[1024], W('#')) << "nothing is written past 1024 units";
}

// Takes no buffer: the result is the length the text would need.
int Measured(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = _vscwprintf(format, args);
  va_end(args);
  return result;
}

TEST(Vsnwprintf, NulOnlyWhenItFitsAndMinusOneWhenCut) {
  WCHAR buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), W('#'));
  EXPECT_EQ(Bounded(buffer, 8, W("%d"), 12345), 5);
  EXPECT_EQ(Wide(buffer), W("12345"));

  std::fill(std::begin(buffer), std::end(buffer), W('#'));
  EXPECT_EQ(Bounded(buffer, 5, W("%d"), 12345), 5) << "exactly full: the length, without NUL";
  // Read by length, since there is no NUL to stop at: five digits fill the five units allowed, and
  // the sixth still holds the marker.
  EXPECT_EQ(Wide(buffer, 6), W("12345#"));

  std::fill(std::begin(buffer), std::end(buffer), W('#'));
  EXPECT_EQ(Bounded(buffer, 3, W("%d"), 12345), -1);
  // A cut result still leaves the part that fitted, three digits here, and again no NUL.
  EXPECT_EQ(Wide(buffer, 4), W("123#"));

  EXPECT_EQ(Bounded(nullptr, 0, W("%s!"), W("abc")), 4) << "a null buffer of 0 units measures";
  // A null format gives the same -1 as a cut, so the return value alone does not tell them apart.
  EXPECT_EQ(Bounded(buffer, 8, nullptr), -1);
}

// Only a count of 0 makes a null buffer a request to measure; with any room claimed, it is an
// error.
TEST(Vsnwprintf, NullBufferWithRoomIsRefused) { EXPECT_EQ(Bounded(nullptr, 4, W("x")), -1); }

TEST(Vscwprintf, CountsTheUnitsWithoutTheNul) {
  // "ab=" is 3 units and the zero-padded number 8, which makes 11.
  EXPECT_EQ(Measured(W("%s=%08x"), W("ab"), 1u), 11);
  EXPECT_EQ(Measured(nullptr), -1);
}

}  // namespace
