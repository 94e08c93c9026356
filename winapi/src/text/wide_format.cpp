/*
 * Expands a wide printf format in one pass from left to right. Run copies literal units and has
 * ParseSpec turn each % spec into a Conversion, whose type then picks the routine that fetches the
 * argument and appends its text to out_. All fetches advance the same va_list, in the order width,
 * precision, value, so a fetch of the wrong size would garble that argument and may upset those
 * after it. A type that Convert doesn't know is echoed as written and takes no value argument.
 */
#include "wide_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "utf.h"

namespace winapi_text {
namespace {

// Widths and precisions beyond this are taken as this: no real format needs more, and it
// keeps a stray "%999999999d" from asking for gigabytes.
constexpr int kMaxFieldWidth = 1 << 20;

// What the length modifier says of the argument. Several spellings share a value: ll, j and I64
// all become Long64.
enum class Size { Default, Char, Short, Long32, Long64, Pointer, Narrow, Wide };

// One parsed spec. The width lies between 0 and kMaxFieldWidth; a negative one given through * is
// kept as left plus its magnitude.
struct Conversion {
  bool left = false, plus = false, space = false, alternate = false, zero = false;
  int width = 0;
  int precision = -1;  // -1: none given
  Size size = Size::Default;
  // Stays 0 when the format ends inside the spec.
  char16_t type = 0;
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Moves p past all the digits, even when the value is capped. The test before each multiplication
// keeps value below 10 * kMaxFieldWidth, so int can't overflow. Without digits the result is 0,
// which makes "%.d" a precision of 0.
int ReadNumber(const char16_t*& p) {
  int value = 0;
  while (IsDigit(*p)) {
    if (value < kMaxFieldWidth) value = value * 10 + (*p - u'0');
    ++p;
  }
  return value < kMaxFieldWidth ? value : kMaxFieldWidth;
}

class WideFormatter {
 public:
  explicit WideFormatter(va_list* args) : args_(args) {}

  std::u16string Run(const char16_t* format) {
    const char16_t* p = format;
    while (*p) {
      if (*p != u'%') {
        out_.push_back(*p++);
        continue;
      }
      // Kept for the echo: "%5q" parses as width 5 and type q, Convert refuses it, and the three
      // units from here to p are appended.
      const char16_t* start = p++;
      if (*p == u'%') {
        out_.push_back(*p++);
        continue;
      }
      Conversion c;
      ParseSpec(p, c);
      if (!Convert(c)) out_.append(start, p);  // unknown or unsupported: shown as written
    }
    // Empties the member, so a formatter serves for one Run.
    return std::move(out_);
  }

 private:
  void ParseSpec(const char16_t*& p, Conversion& c) {
    // clang-format off
    for (;; ++p) {
      // Zeros are taken here as flags, so in "%05d" the 0 sets the flag and the width is 5.
      if (*p == u'-') c.left = true;
      else if (*p == u'+') c.plus = true;
      else if (*p == u' ') c.space = true;
      else if (*p == u'#') c.alternate = true;
      else if (*p == u'0') c.zero = true;
      else break;
    }
    // clang-format on
    if (*p == u'*') {
      ++p;
      const int width = va_arg(*args_, int);
      if (width < 0) c.left = true;
      // The range is tested before the negation, so INT_MIN is capped and not negated, which would
      // overflow. A width of -8 gives left and 8.
      c.width = width < 0 ? (width < -kMaxFieldWidth ? kMaxFieldWidth : -width)
                          : (width > kMaxFieldWidth ? kMaxFieldWidth : width);
    } else {
      c.width = ReadNumber(p);
    }
    if (*p == u'.') {
      ++p;
      if (*p == u'*') {
        ++p;
        const int precision = va_arg(*args_, int);
        // A negative precision from * counts as none given.
        c.precision = precision < 0 ? -1 : (precision > kMaxFieldWidth ? kMaxFieldWidth : precision);
      } else {
        c.precision = ReadNumber(p);
      }
    }
    c.size = ParseSize(p);
    // At the end of the format p stays on the NUL, so that Run's loop stops there; a lone "%" is
    // then echoed.
    if (*p) c.type = *p++;
  }

  static Size ParseSize(const char16_t*& p) {
    switch (*p) {
      case u'h':
        ++p;
        if (*p == u'h') {
          ++p;
          return Size::Char;
        }
        return Size::Short;
      case u'l':
        ++p;
        if (*p == u'l') {
          ++p;
          return Size::Long64;
        }
        return Size::Long32;  // long is 32 bits on Windows
      case u'w':
        ++p;
        return Size::Wide;
      case u'L':
        ++p;
        return Size::Default;  // long double is double on Windows
      case u'j':
        ++p;
        return Size::Long64;
      case u'z':
      case u't':
        ++p;
        return Size::Pointer;
      case u'I':
        // The && stops at a NUL, so nothing past the end of the format is read. A plain I, as in
        // "%Id", means pointer size.
        if (p[1] == u'6' && p[2] == u'4') {
          p += 3;
          return Size::Long64;
        }
        if (p[1] == u'3' && p[2] == u'2') {
          p += 3;
          return Size::Long32;
        }
        ++p;
        return Size::Pointer;
      default:
        return Size::Default;
    }
  }

  bool Convert(const Conversion& c) {
    switch (c.type) {
      case u'd':
      case u'i':
        FormatSigned(c);
        return true;
      case u'u':
      case u'o':
      case u'x':
      case u'X':
        FormatUnsigned(c, FetchUnsigned(c.size));
        return true;
      case u'p':
        FormatPointer(c);
        return true;
      case u'c':
      case u'C':
        FormatChar(c);
        return true;
      case u's':
      case u'S':
        FormatString(c);
        return true;
      // clang-format off
      case u'e': case u'E': case u'f': case u'F': case u'g': case u'G': case u'a': case u'A':
        // clang-format on
        FormatFloat(c);
        return true;
      default:
        return false;
    }
  }

  // Narrow text in a wide format: %hs and %S (and %hc, %C) unless l or w asks for wide.
  static bool TakesNarrowText(const Conversion& c) {
    // The modifier outranks the letter: %hs is narrow and %lS wide, while %S without a modifier is
    // narrow.
    if (c.size == Size::Short || c.size == Size::Char) return true;
    if (c.size == Size::Long32 || c.size == Size::Wide) return false;
    return c.type == u'S' || c.type == u'C';
  }

  // Variadic calls promote short and char to int, so these are read as int and then cut: %hd shows
  // 65537 as 1, and %hhd shows 255 as -1.
  int64_t FetchSigned(Size size) {
    switch (size) {
      case Size::Long64:
      case Size::Pointer:
        return va_arg(*args_, long long);
      case Size::Short:
        return static_cast<short>(va_arg(*args_, int));
      case Size::Char:
        return static_cast<signed char>(va_arg(*args_, int));
      default:
        return va_arg(*args_, int);
    }
  }

  uint64_t FetchUnsigned(Size size) {
    switch (size) {
      case Size::Long64:
      case Size::Pointer:
        return va_arg(*args_, unsigned long long);
      case Size::Short:
        return static_cast<unsigned short>(va_arg(*args_, unsigned));
      case Size::Char:
        return static_cast<unsigned char>(va_arg(*args_, unsigned));
      default:
        return va_arg(*args_, unsigned);
    }
  }

  void FormatSigned(const Conversion& c) {
    const int64_t value = FetchSigned(c.size);
    // Negated as unsigned, because the lowest int64_t has no positive counterpart; its magnitude
    // comes out as 2^63.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const char* sign = value < 0 ? "-" : c.plus ? "+" : c.space ? " " : "";
    EmitNumber(c, sign, Digits(magnitude, 10, false, c.precision));
  }

  void FormatUnsigned(const Conversion& c, uint64_t value) {
    const bool upper = c.type == u'X';
    const unsigned base = c.type == u'o' ? 8 : (c.type == u'u' ? 10 : 16);
    std::u16string digits = Digits(value, base, upper, c.precision);
    const char* prefix = "";
    // Zero gets no 0x. For octal, # asks for a leading 0 and adds one only if the digits lack it:
    // 8 gives "010", and 0 stays "0".
    if (c.alternate && value != 0 && base == 16) prefix = upper ? "0X" : "0x";
    if (c.alternate && base == 8 && (digits.empty() || digits[0] != u'0'))
      digits.insert(digits.begin(), u'0');
    EmitNumber(c, prefix, digits);
  }

  void FormatPointer(const Conversion& c) {
    const auto value = reinterpret_cast<uintptr_t>(va_arg(*args_, void*));
    // The precision is fixed at two digits per byte, so with 8-byte pointers 0x1234 shows as
    // 0000000000001234, without a prefix. Only the width and the - flag count here.
    Pad(c, Digits(value, 16, true, 2 * sizeof(void*)));
  }

  void FormatChar(const Conversion& c) {
    const int value = va_arg(*args_, int);
    if (TakesNarrowText(c)) {
      const char byte = static_cast<char>(value);
      Pad(c, AnsiToUtf16(&byte, 1));
    } else {
      // A zero value is kept as a unit, so the output may hold a NUL before its end.
      Pad(c, std::u16string(1, static_cast<char16_t>(value)));
    }
  }

  void FormatString(const Conversion& c) {
    // The limit also bounds the reading: with a precision the text needs no terminator within that
    // many units. It counts bytes for narrow text and UTF-16 units for wide text.
    const size_t limit = c.precision < 0 ? SIZE_MAX : static_cast<size_t>(c.precision);
    if (TakesNarrowText(c)) {
      const char* text = va_arg(*args_, const char*);
      if (!text) text = "(null)";
      Pad(c, AnsiToUtf16(text, strnlen(text, limit)));
    } else {
      const char16_t* text = va_arg(*args_, const char16_t*);
      if (!text) text = u"(null)";
      size_t length = 0;
      while (length < limit && text[length]) ++length;
      Pad(c, std::u16string(text, length));
    }
  }

  void FormatFloat(const Conversion& c) {
    const double value = va_arg(*args_, double);
    char narrowFormat[32];
    // Rebuilds the spec for the narrow snprintf, with width and precision passed as arguments:
    // "%-10.3f" becomes "%-*.*f". At most 10 characters and a NUL result, so the array suffices.
    snprintf(narrowFormat, sizeof narrowFormat, "%%%s%s%s%s%s*.*%c", c.left ? "-" : "", c.plus ? "+" : "",
             c.space ? " " : "", c.alternate ? "#" : "", c.zero ? "0" : "", static_cast<char>(c.type));
    const int precision = c.precision < 0 ? 6 : c.precision;
    // The first call only measures; the second writes into a string with room for the NUL.
    // snprintf has applied the width already, so the text bypasses Pad.
    const int length = snprintf(nullptr, 0, narrowFormat, c.width, precision, value);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    snprintf(text.data(), text.size(), narrowFormat, c.width, precision, value);
    for (int i = 0; i < length; ++i) out_.push_back(static_cast<unsigned char>(text[i]));
  }

  // Digits of `value`, at least `minDigits` of them (none at all for 0 with precision 0).
  static std::u16string Digits(uint64_t value, unsigned base, bool upper, int minDigits) {
    const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::u16string digits;
    for (; value != 0; value /= base)
      digits.insert(digits.begin(), static_cast<char16_t>(symbols[value % base]));
    // No precision means one digit, so 0 prints as "0". A precision of 5 turns 42 into 00042.
    const size_t wanted = minDigits < 0 ? 1 : static_cast<size_t>(minDigits);
    if (digits.size() < wanted) digits.insert(digits.begin(), wanted - digits.size(), u'0');
    return digits;
  }

  // Sign or base prefix, then the digits; the 0 flag pads between the two, unless a
  // precision was given or the field is left-aligned.
  void EmitNumber(const Conversion& c, const char* prefix, const std::u16string& digits) {
    std::u16string body;
    for (const char* q = prefix; *q; ++q) body.push_back(static_cast<char16_t>(*q));
    const size_t length = body.size() + digits.size();
    // "%#08x" with 255 has the prefix 0x and the digits ff, so 4 zeros go between them: 0x0000ff.
    // The body then fills the field and Pad adds nothing.
    if (c.zero && !c.left && c.precision < 0 && static_cast<size_t>(c.width) > length)
      body.append(c.width - length, u'0');
    body += digits;
    Pad(c, body);
  }

  void Pad(const Conversion& c, const std::u16string& text) {
    // Compared before subtracting, since the unsigned difference would wrap for a text longer than
    // the field. Such a text is not cut.
    const size_t fill = static_cast<size_t>(c.width) > text.size() ? c.width - text.size() : 0;
    if (!c.left) out_.append(fill, u' ');
    out_ += text;
    if (c.left) out_.append(fill, u' ');
  }

  // A pointer, so that every method advances the same list.
  va_list* args_;
  std::u16string out_;
};

}  // namespace

std::u16string FormatWide(const WCHAR* format, va_list args) {
  va_list copy;
  // Where va_list is an array type, the parameter has decayed to a pointer and its address would
  // not be a va_list*. The local copy has the full type.
  va_copy(copy, args);
  std::u16string text = WideFormatter(&copy).Run(format);
  va_end(copy);
  return text;
}

}  // namespace winapi_text
