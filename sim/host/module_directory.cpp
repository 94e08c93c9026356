// The directory of this module, found from the address of one of its own functions.
#include "host_state.h"

#ifndef _WIN32
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#endif

namespace qdx::host {
namespace {

#ifdef _WIN32
WideString ModulePath() {
  HMODULE self = nullptr;
  // The address of ModulePath stands in for a module name, and the unchanged reference count means
  // that no FreeLibrary is owed for the handle.
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&ModulePath), &self))
    return {};
  WCHAR path[kHostDirectoryCapacity] = {};
  const DWORD length = GetModuleFileNameW(self, path, kHostDirectoryCapacity);
  // A path that does not fit makes the call return the full capacity, so only a smaller length is
  // a whole path; a failure returns 0 and gives an empty string.
  return length < static_cast<DWORD>(kHostDirectoryCapacity) ? WideString(path, length) : WideString();
}
#else
WideString ModulePath() {
  Dl_info info = {};
  char resolved[PATH_MAX];
  if (!dladdr(reinterpret_cast<void*>(&ModulePath), &info) || !info.dli_fname ||
      !realpath(info.dli_fname, resolved))
    return {};
  // Length -1 makes the count include the terminator: "/a/b" needs 5 units, and 4 remain after
  // pop_back.
  const int needed = MultiByteToWideChar(CP_UTF8, 0, resolved, -1, nullptr, 0);
  if (needed <= 0) return {};
  WideString path(static_cast<size_t>(needed), 0);
  MultiByteToWideChar(CP_UTF8, 0, resolved, -1, path.data(), needed);
  path.pop_back();  // the NUL
  return path;
}
#endif

}  // namespace

WideString ModuleDirectory() {
  const WideString path = ModulePath();
  // Either kind of slash counts. "/opt/x/lib.so" gives "/opt/x", and an empty path from a failed
  // lookup has no separator and stays empty.
  const size_t separator = path.find_last_of(W("\\/"));
  return separator == WideString::npos ? WideString() : path.substr(0, separator);
}

}  // namespace qdx::host
