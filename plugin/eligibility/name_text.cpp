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
void copyBoundedField(Unit* destination, const Unit* field, size_t fieldUnits) {
  const size_t limit = fieldUnits < kWorkingNameUnits - 1 ? fieldUnits : kWorkingNameUnits - 1;
  size_t length = 0;
  while (length < limit && field[length] != 0) ++length;
  memcpy(destination, field, length * sizeof(Unit));
  destination[length] = 0;
}

template <class Unit>
void upperCaseAsciiUnits(Unit* text) {
  for (; *text; ++text)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<Unit>(*text - 'a' + 'A');
}

}  // namespace

void copyHostText(char (&destination)[kWorkingNameUnits], const char* field, size_t fieldSize) {
  copyBoundedField(destination, field, fieldSize);
}

void copyWideField(WCHAR (&destination)[kWorkingNameUnits], const WCHAR* field, size_t fieldUnits) {
  copyBoundedField(destination, field, fieldUnits);
}

void upperCaseAscii(WCHAR* text) { upperCaseAsciiUnits(text); }
void upperCaseAscii(char* text) { upperCaseAsciiUnits(text); }

void makeUpperWideName(WCHAR (&destination)[kWorkingNameUnits], const char* field, size_t fieldSize) {
  char ansi[kWorkingNameUnits];
  copyHostText(ansi, field, fieldSize);
  ansiToWide(destination, ansi);
  upperCaseAscii(destination);
}
