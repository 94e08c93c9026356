// Text helpers shared by the eligibility checks: the host's ANSI names made into
// bounded working copies, their UTF-16 form, and the ASCII-only upper-casing under
// which every name is matched.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"

// Every working copy of a name holds at most this many units, its NUL included.
constexpr size_t kWorkingNameUnits = 512;

using WideString = std::basic_string<WCHAR>;

// Converts the NUL-terminated ANSI `text` into `destination` on the system's ANSI code
// page, NUL included; `destination` must hold strlen(text) + 1 units. Returns
// `destination`, or a static empty text (leaving `destination` untouched) when `text`
// is null.
const WCHAR* ansiToWide(WCHAR* destination, const char* text);

// Copies the host's ANSI text out of a record field of `fieldSize` bytes into
// `destination`, NUL-terminated. The host's text need not end within its field, so
// the read stops at the field's end and the copy at kWorkingNameUnits - 1 characters.
void CopyHostText(char (&destination)[kWorkingNameUnits], const char* field, size_t fieldSize);

// Copies a wide text field of `fieldUnits` units the same way.
void CopyWideField(WCHAR (&destination)[kWorkingNameUnits], const WCHAR* field, size_t fieldUnits);

// Upper-cases the ASCII letters a to z in place and leaves every other unit as it is.
void UpperCaseAscii(WCHAR* text);
void UpperCaseAscii(char* text);

// The host's ANSI field as an upper-cased UTF-16 working name.
void MakeUpperWideName(WCHAR (&destination)[kWorkingNameUnits], const char* field, size_t fieldSize);
