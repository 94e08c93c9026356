// The export and import tables of a loaded module, read from its image in memory: what
// the Windows loader saw when it loaded the plug-in.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace qdx::wintest {

struct ImportedLibrary {
  std::string name;                // as the image names it, e.g. "ZR_Log.DLL"
  std::vector<unsigned> ordinals;  // functions imported by ordinal only
  std::vector<std::string> names;  // functions imported by name
};

std::vector<std::string> ExportedNames(HMODULE module);
unsigned ExportedFunctionCount(HMODULE module);
std::vector<ImportedLibrary> Imports(HMODULE module);

}  // namespace qdx::wintest
