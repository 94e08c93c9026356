#include "eligibility/name_text.h"

#include <cstring>

const WCHAR* ansiToWide(WCHAR* destination, const char* text) {
  static const WCHAR kEmpty[1] = {0};
  if (!text) return kEmpty;
  const int units = static_cast<int>(strlen(text)) + 1;
  // No ANSI code page yields more UTF-16 units than it has bytes, so the destination
  // always suffices; a failed conversion leaves an empty text, not stale units.
  if (MultiByteToWideChar(CP_ACP, 0, text, units, destination, units) == 0) destination[0] = 0;
  return destination;
}

namespace {

// Copies at most kWorkingNameUnits - 1 units of a field that need not hold a NUL.
template <class Unit>
void CopyBoundedField(Unit* destination, const Unit* field, size_t fieldUnits) {
  const size_t limit = fieldUnits < kWorkingNameUnits - 1 ? fieldUnits : kWorkingNameUnits - 1;
  size_t length = 0;
  while (length < limit && field[length] != 0) ++length;
  memcpy(destination, field, length * sizeof(Unit));
  destination[length] = 0;
}

template <class Unit>
void UpperCaseAsciiUnits(Unit* text) {
  for (; *text; ++text)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<Unit>(*text - 'a' + 'A');
}

}  // namespace

void CopyHostText(char (&destination)[kWorkingNameUnits], const char* field, size_t fieldSize) {
  CopyBoundedField(destination, field, fieldSize);
}

void CopyWideField(WCHAR (&destination)[kWorkingNameUnits], const WCHAR* field, size_t fieldUnits) {
  CopyBoundedField(destination, field, fieldUnits);
}

void UpperCaseAscii(WCHAR* text) { UpperCaseAsciiUnits(text); }
void UpperCaseAscii(char* text) { UpperCaseAsciiUnits(text); }

void MakeUpperWideName(WCHAR (&destination)[kWorkingNameUnits], const char* field, size_t fieldSize) {
  char ansi[kWorkingNameUnits];
  CopyHostText(ansi, field, fieldSize);
  ansiToWide(destination, ansi);
  UpperCaseAscii(destination);
}
