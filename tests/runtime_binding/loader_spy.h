// Watches the Win32 loader calls of the code linked into this program: LoadLibraryExW,
// GetProcAddress and FreeLibrary are defined here and forward to winapi's, so that tests
// see what was asked for and can make a step fail as a missing file or export would.
#pragma once

#include <string>
#include <vector>

#include "platform/amf/types.h"
#include "platform/platform.h"

namespace loader_spy {

struct Record {
  int loadCalls = 0;
  std::basic_string<WCHAR> lastName;
  DWORD lastFlags = 0;
  HMODULE lastModule = nullptr;
  std::vector<HMODULE> freed;
  int initCalls = 0;
  amf::amf_uint64 initVersion = 0;
};

// What the next calls do: a load that finds no file, an export that is not there.
struct Script {
  bool refuseLoad = false;
  std::string missingExport;
};

Record& Seen();
Script& Next();
void Reset();

}  // namespace loader_spy
