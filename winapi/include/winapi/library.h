// Dynamic libraries under their Windows file names (dlopen underneath). A file name is
// UTF-16 with '\\' or '/' as separator; a name without an extension gets ".dll".
// A bare name is looked for where `flags` ask: with none of the LOAD_LIBRARY_SEARCH_*
// bits, or with APPLICATION_DIR or DEFAULT_DIRS, first in the directory of the running
// executable; then, with no bits, SYSTEM32 or DEFAULT_DIRS, where dlopen looks by
// default. A module that cannot be found or loaded gives null and ERROR_MOD_NOT_FOUND.
// The other flags (LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR, data files, altered search paths)
// are not supported: they fail with ERROR_NOT_SUPPORTED.
#pragma once

#include "winapi/errors.h"
#include "winapi/export.h"
#include "winapi/types.h"

#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100u
#define LOAD_LIBRARY_SEARCH_APPLICATION_DIR 0x00000200u
#define LOAD_LIBRARY_SEARCH_USER_DIRS 0x00000400u
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800u
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000u

extern "C" {
WINAPI_EXPORT HMODULE LoadLibraryW(LPCWSTR fileName);
WINAPI_EXPORT HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags);
WINAPI_EXPORT FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
WINAPI_EXPORT BOOL FreeLibrary(HMODULE module);
}
