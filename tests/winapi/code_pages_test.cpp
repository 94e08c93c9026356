// MultiByteToWideChar / WideCharToMultiByte: Windows-1252 and UTF-8 under the Windows
// contract on lengths, buffer sizes and errors.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace {

using Wide = std::basic_string<WCHAR>;

struct ToWideCase {
  const char* name;
  UINT codePage;
  DWORD flags;
  // Filled from a literal, so a case cannot contain a zero byte: the string would end there.
  std::string bytes;
  Wide expected;  // empty: the conversion fails
  // Compared only when `expected` is empty; the 0 in the successful cases is not checked.
  DWORD error;
};

class ToWideTest : public ::testing::TestWithParam<ToWideCase> {};

// Asks for the size first, then converts into a buffer of exactly that size. The length is
// explicit, so no NUL is counted: the 9 bytes of Utf8TwoThreeFour need 1 + 1 + 2 = 4 units, the
// last character being a surrogate pair.
TEST_P(ToWideTest, ConvertsWithTheGivenLength) {
  const ToWideCase& c = GetParam();
  const int length = static_cast<int>(c.bytes.size());
  // Clears the thread's last error, so the code checked below can only come from this conversion.
  SetLastError(0);
  const int needed = MultiByteToWideChar(c.codePage, c.flags, c.bytes.data(), length, nullptr, 0);
  if (c.expected.empty()) {
    EXPECT_EQ(needed, 0);
    EXPECT_EQ(GetLastError(), c.error);
    return;
  }
  ASSERT_EQ(needed, static_cast<int>(c.expected.size()));
  Wide out(static_cast<size_t>(needed), W('#'));
  EXPECT_EQ(MultiByteToWideChar(c.codePage, c.flags, c.bytes.data(), length, out.data(), needed), needed);
  EXPECT_EQ(out, c.expected);
}

// Without the strict flag each broken UTF-8 sequence costs as few bytes as possible. C3 before '('
// gives one U+FFFD and the '(' is kept; E2 82 cut off at the end gives one for both bytes; ED A0
// 80 gives three, since A0 may not follow ED; C0 AF gives two. The names become test names, so
// they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToWideTest,
    ::testing::Values(ToWideCase{"AnsiAscii", CP_ACP, 0, "Radeon RX", W("Radeon RX"), 0},
                      // The 0x80 to 0x9F block of Windows-1252, including two of its undefined bytes.
                      ToWideCase{"AnsiHighBlock", CP_ACP, 0, "\x80\x81\x8A\x99\x9D\x9F",
                                 W("\u20AC\u0081\u0160\u2122\u009D\u0178"), 0},
                      ToWideCase{"AnsiLatin1", 1252, MB_PRECOMPOSED, "\xA0\xC9\xFF", W("\u00A0\u00C9\u00FF"),
                                 0},
                      ToWideCase{"Utf8TwoThreeFour", CP_UTF8, 0, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA5",
                                 W("\u00E9\u20AC\U0001F3A5"), 0},
                      ToWideCase{"Utf8InvalidBecomesReplacement", CP_UTF8, 0, "a\xC3(\xED\xA0\x80z",
                                 W("a\uFFFD(\uFFFD\uFFFD\uFFFDz"), 0},
                      ToWideCase{"Utf8OverlongIsInvalid", CP_UTF8, 0, "\xC0\xAF", W("\uFFFD\uFFFD"), 0},
                      ToWideCase{"Utf8TruncatedAtTheEnd", CP_UTF8, 0, "ok\xE2\x82", W("ok\uFFFD"), 0},
                      ToWideCase{"Utf8StrictRefusesInvalid", CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", W(""),
                                 ERROR_NO_UNICODE_TRANSLATION},
                      ToWideCase{"Utf8UnknownFlag", CP_UTF8, MB_PRECOMPOSED, "a", W(""), ERROR_INVALID_FLAGS},
                      ToWideCase{"UnknownCodePage", 9999, 0, "a", W(""), ERROR_INVALID_PARAMETER}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MultiByteToWideChar, MinusOneLengthIncludesTheNul) {
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -2, nullptr, 0), 4) << "any negative length does";
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, W("abc"), -7, nullptr, 0, nullptr, nullptr), 4);
  // Prefilled with '#', so the zero found in out[3] must have been written by the call.
  WCHAR out[4] = {W('#'), W('#'), W('#'), W('#')};
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, out, 4), 4);
  EXPECT_EQ(Wide(out), W("abc"));
  EXPECT_EQ(out[3], 0);
  // An explicit length converts only those bytes and adds no NUL.
  WCHAR two[3] = {W('#'), W('#'), W('#')};
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 2, two, 3), 2);
  // The third unit keeps its '#', which shows that a caller who passes a length has to add the
  // terminator.
  EXPECT_EQ(two[2], W('#'));
}

TEST(MultiByteToWideChar, TooSmallBufferFailsAndBadArgumentsAreRefused) {
  WCHAR out[3];
  SetLastError(0);
  // "abc" with its NUL needs 4 units and the buffer has 3, so the call fails and does not cut the
  // text short.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, out, 3), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // Each entry breaks one argument and keeps the others valid: null source, zero source length,
  // null destination with a size, negative destination size. A null destination is allowed only
  // with size 0, as a size query.
  struct Bad {
    const char* source;
    int sourceLength;
    WCHAR* destination;
    int destinationLength;
  } bad[] = {{nullptr, 3, out, 3}, {"abc", 0, out, 3}, {"abc", 3, nullptr, 3}, {"abc", 3, out, -1}};
  for (const Bad& b : bad) {
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, b.source, b.sourceLength, b.destination, b.destinationLength),
              0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(WideCharToMultiByte, Utf8AndAnsiWithTheDefaultCharacter) {
  char utf8[16] = {};
  // 2 bytes for U+00E9, 4 for U+1F3A5 and 1 for the NUL make 7.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, W("\u00E9\U0001F3A5"), -1, utf8, sizeof utf8, nullptr, nullptr),
            7);
  EXPECT_STREQ(utf8, "\xC3\xA9\xF0\x9F\x8E\xA5");
  // A lone surrogate has no UTF-8 form and becomes U+FFFD.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, W("\xD800x"), 2, utf8, sizeof utf8, nullptr, nullptr), 4);
  // U+FFFD takes 3 bytes and the x one. The length is given because the call wrote no NUL, and
  // bytes of the previous result still follow in the buffer.
  EXPECT_EQ(std::string(utf8, 4), "\xEF\xBF\xBDx");

  char ansi[8] = {};
  BOOL usedDefault = FALSE;
  // U+20AC is 0x80 and U+00E9 is 0xE9 in Windows-1252, but U+4E2D has no place there and becomes
  // '?', the default when none is passed. With the NUL that is 4 bytes.
  EXPECT_EQ(
      WideCharToMultiByte(CP_ACP, 0, W("\u20AC\u00E9\u4E2D"), -1, ansi, sizeof ansi, nullptr, &usedDefault),
      4);
  EXPECT_STREQ(ansi, "\x80\xE9?");
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, W("ab"), -1, ansi, sizeof ansi, "*", &usedDefault), 3);
  // Still TRUE from the call before, so FALSE shows that the flag is written on every conversion
  // and not only set on a loss.
  EXPECT_FALSE(usedDefault);
}

TEST(WideCharToMultiByte, Utf8TakesNoDefaultCharacter) {
  char utf8[8] = {};
  SetLastError(0);
  // Refused although 'a' would never need a default: passing one is already the error.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, W("a"), -1, utf8, sizeof utf8, "*", nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(WideCharToMultiByte, SizeQueryAndTooSmallBuffer) {
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, W("\u00E9"), -1, nullptr, 0, nullptr, nullptr), 3);
  char out[2];
  SetLastError(0);
  // The two bytes of U+00E9 would fit, but the NUL makes 3, so the call fails.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, W("\u00E9"), -1, out, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace
