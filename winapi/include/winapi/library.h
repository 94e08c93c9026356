// Dynamic libraries under their Windows file names (dlopen underneath).
#pragma once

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
WINAPI_EXPORT DWORD GetLastError(void);
WINAPI_EXPORT void SetLastError(DWORD error);
}
