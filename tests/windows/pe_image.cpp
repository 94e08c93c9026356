/*
 * Walks the headers of a module that the loader has already mapped and lists what it exports and
 * imports. Everything starts from the module handle, which is the image's base address: Directory
 * finds a table through the 64-bit PE headers, and At turns the relative addresses stored there
 * into pointers. The module must stay loaded during a call, but the results are copies and outlive
 * it.
 */
#include "pe_image.h"

namespace qdx::wintest {
namespace {

const BYTE* Base(HMODULE module) { return reinterpret_cast<const BYTE*>(module); }

const IMAGE_DATA_DIRECTORY& Directory(HMODULE module, int entry) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(Base(module));
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(Base(module) + dos->e_lfanew);
  return nt->OptionalHeader.DataDirectory[entry];
}

template <class T>
const T* At(HMODULE module, DWORD rva) {
  // Adding the address to the base is right only for a mapped image; in a file on disk the
  // sections lie at other offsets.
  return reinterpret_cast<const T*>(Base(module) + rva);
}

const IMAGE_EXPORT_DIRECTORY* Exports(HMODULE module) {
  const IMAGE_DATA_DIRECTORY& directory = Directory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
  // A module without exports gives null, which both callers turn into an empty answer.
  return directory.Size ? At<IMAGE_EXPORT_DIRECTORY>(module, directory.VirtualAddress) : nullptr;
}

}  // namespace

std::vector<std::string> ExportedNames(HMODULE module) {
  std::vector<std::string> names;
  const IMAGE_EXPORT_DIRECTORY* exports = Exports(module);
  if (!exports) return names;
  const DWORD* nameRvas = At<DWORD>(module, exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) names.emplace_back(At<char>(module, nameRvas[i]));
  return names;
}

unsigned ExportedFunctionCount(HMODULE module) {
  const IMAGE_EXPORT_DIRECTORY* exports = Exports(module);
  // Counts the slots of the address table, not the names: functions exported by ordinal only are
  // included, and so are gaps. Ordinals 1 and 5 with base 1 give 5.
  return exports ? exports->NumberOfFunctions : 0;
}

std::vector<ImportedLibrary> Imports(HMODULE module) {
  std::vector<ImportedLibrary> libraries;
  const IMAGE_DATA_DIRECTORY& directory = Directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
  if (!directory.Size) return libraries;
  // The table carries no count; it ends with a zeroed descriptor, seen here by its empty Name.
  for (const auto* entry = At<IMAGE_IMPORT_DESCRIPTOR>(module, directory.VirtualAddress); entry->Name;
       ++entry) {
    ImportedLibrary library;
    library.name = At<char>(module, entry->Name);
    // The lookup table keeps what was imported; the address table now holds the addresses.
    const DWORD lookup = entry->OriginalFirstThunk ? entry->OriginalFirstThunk : entry->FirstThunk;
    for (const auto* thunk = At<IMAGE_THUNK_DATA64>(module, lookup); thunk->u1.AddressOfData; ++thunk) {
      // The top bit marks an import by ordinal, with the number in the low 16 bits:
      // 0x8000000000000007 is ordinal 7. Otherwise the value is the relative address of a hint
      // followed by the name.
      if (IMAGE_SNAP_BY_ORDINAL64(thunk->u1.Ordinal)) {
        library.ordinals.push_back(unsigned(IMAGE_ORDINAL64(thunk->u1.Ordinal)));
      } else {
        library.names.emplace_back(At<IMAGE_IMPORT_BY_NAME>(module, DWORD(thunk->u1.AddressOfData))->Name);
      }
    }
    libraries.push_back(std::move(library));
  }
  return libraries;
}

}  // namespace qdx::wintest
