/*
 * Converts text between UTF-16 and either UTF-8 or Windows-1252. Input is taken by length, so a
 * NUL inside it is converted like any other character. The UTF directions decode one code point at
 * a time and pass it to an append helper that encodes it again; the Windows-1252 directions share
 * one table, indexed one way and searched the other. Bad input never stops a conversion: malformed
 * UTF becomes U+FFFD, and a character that Windows-1252 lacks becomes the caller's default byte.
 */
#include "utf.h"

namespace winapi_text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80 to 0x9F; the five that the code page leaves undefined map to
// the C1 control of the same value, as Windows maps them.
constexpr char16_t kAnsiHighControls[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Above U+FFFF the 20 bits left after subtracting 0x10000 are split into two halves: U+1F600
// leaves 0xF600, which gives 0xD83D and 0xDE00.
void AppendUtf16(std::u16string& out, char32_t codePoint) {
  if (codePoint < 0x10000) {
    out.push_back(static_cast<char16_t>(codePoint));
  } else {
    codePoint -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
  }
}

// Expects no surrogates, which Utf16ToUtf8 replaces beforehand. U+20AC takes the three-byte branch
// and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

// How a UTF-8 sequence that starts with `lead` goes on: its length and the range of its
// second byte (which excludes overlong forms, surrogates and values above U+10FFFF).
struct Utf8Lead {
  int length;  // 0: the byte cannot start a sequence
  unsigned char secondLow, secondHigh;
};

// The tests for 0xE0 and 0xED must stay ahead of the wider 0xE1 to 0xEF test, which would
// otherwise let 0xED start an encoded surrogate.
Utf8Lead ClassifyLead(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

std::u16string Utf8ToUtf16(const char* text, size_t length, bool* valid) {
  std::u16string out;
  // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
  out.reserve(length);
  if (valid) *valid = true;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  while (i < length) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    const Utf8Lead kind = ClassifyLead(lead);
    // Strips the length marker from the lead: for length 3 the mask is 0x0F, so 0xE2 leaves 2.
    char32_t codePoint = lead & (0x7F >> kind.length);
    unsigned char low = kind.secondLow, high = kind.secondHigh;
    int taken = 1;
    while (taken < kind.length && i + taken < length && bytes[i + taken] >= low && bytes[i + taken] <= high) {
      codePoint = (codePoint << 6) | (bytes[i + taken] & 0x3F);
      // The narrowed range holds for the second byte only; later ones may be anything from 0x80 to
      // 0xBF.
      low = 0x80;
      high = 0xBF;
      ++taken;
    }
    if (kind.length == 0 || taken < kind.length) {
      AppendUtf16(out, kReplacement);
      if (valid) *valid = false;
    } else {
      AppendUtf16(out, codePoint);
    }
    // Skips only the bytes accepted so far, so the byte that broke a sequence is read again as a
    // lead: E2 82 41 gives one U+FFFD and then "A". `taken` is at least 1, so the loop always
    // advances.
    i += taken;
  }
  return out;
}

std::string Utf16ToUtf8(const WCHAR* text, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const char16_t unit = text[i];
    char32_t codePoint = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Reverses the split in AppendUtf16: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
      // U+1F600.
      codePoint = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      // A surrogate without its partner is replaced silently; the caller is not told.
      codePoint = kReplacement;
    }
    AppendUtf8(out, codePoint);
  }
  return out;
}

std::u16string AnsiToUtf16(const char* text, size_t length) {
  std::u16string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    out.push_back(byte >= 0x80 && byte < 0xA0 ? kAnsiHighControls[byte - 0x80] : byte);
  }
  return out;
}

std::string Utf16ToAnsi(const WCHAR* text, size_t length, char defaultChar, bool* usedDefault) {
  std::string out;
  out.reserve(length);
  if (usedDefault) *usedDefault = false;
  for (size_t i = 0; i < length; ++i) {
    const char16_t unit = text[i];
    // -1 means that no byte has been found yet.
    int byte = -1;
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) byte = unit;
    // Searches the table backwards: U+20AC sits at index 0 and becomes 0x80. U+0080 is in neither
    // range nor table, so it gets the default.
    for (int k = 0; byte < 0 && k < 32; ++k)
      if (kAnsiHighControls[k] == unit) byte = 0x80 + k;
    if (byte < 0) {
      // A surrogate pair is one character, so it gets one default byte.
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
          text[i + 1] <= 0xDFFF)
        ++i;
      byte = static_cast<unsigned char>(defaultChar);
      if (usedDefault) *usedDefault = true;
    }
    out.push_back(static_cast<char>(byte));
  }
  return out;
}

}  // namespace winapi_text
