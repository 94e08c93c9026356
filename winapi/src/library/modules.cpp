// LoadLibraryW / LoadLibraryExW / GetProcAddress / FreeLibrary over dlopen. A module
// handle is the dlopen handle; the loads still open are counted per handle, so that a
// FreeLibrary of a handle that is not loaded is refused instead of reaching dlclose.
#include <dlfcn.h>

#include <cstdint>
#include <map>
#include <mutex>

#include "module_path.h"
#include "winapi/library.h"

namespace {

struct LoadedModules {
  std::mutex mutex;
  std::map<void*, unsigned> openLoads;
};

LoadedModules& Modules() {
  static LoadedModules* modules = new LoadedModules();  // outlives every static destructor
  return *modules;
}

// An ordinal (a "name" below 0x10000) has no meaning for an ELF module.
bool IsOrdinal(LPCSTR procName) { return reinterpret_cast<uintptr_t>(procName) < 0x10000; }

}  // namespace

extern "C" {

WINAPI_EXPORT HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags) {
  if (!fileName || !*fileName || reserved) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The loader's other ways (as a data file, unresolved, from the module's own directory,
  // with an altered search path) are not there; user directories are searched, but none
  // can be added.
  const DWORD supported = LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_USER_DIRS |
                          LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
  if (flags & ~supported) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  for (const std::string& path : winapi_library::CandidatePaths(fileName, flags)) {
    if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      LoadedModules& modules = Modules();
      std::lock_guard<std::mutex> lock(modules.mutex);
      ++modules.openLoads[module];
      return module;
    }
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

WINAPI_EXPORT HMODULE LoadLibraryW(LPCWSTR fileName) { return LoadLibraryExW(fileName, nullptr, 0); }

WINAPI_EXPORT FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  if (!module || !procName || IsOrdinal(procName)) {
    SetLastError(module ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  {
    LoadedModules& modules = Modules();
    std::lock_guard<std::mutex> lock(modules.mutex);
    if (modules.openLoads.count(module) == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  }
  void* symbol = dlsym(module, procName);
  if (!symbol) SetLastError(ERROR_PROC_NOT_FOUND);
  return symbol;
}

WINAPI_EXPORT BOOL FreeLibrary(HMODULE module) {
  LoadedModules& modules = Modules();
  {
    std::lock_guard<std::mutex> lock(modules.mutex);
    auto it = modules.openLoads.find(module);
    if (it == modules.openLoads.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (--it->second == 0) modules.openLoads.erase(it);
  }
  return dlclose(module) == 0 ? TRUE : FALSE;
}

}  // extern "C"
