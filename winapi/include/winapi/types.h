// Basic Win32 types for the Linux build. Sizes match Windows x64 (LLP64): LONG and
// DWORD are 32 bits, WCHAR is a 16-bit UTF-16 code unit, pointers are 64 bits.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define APIENTRY
#define CALLBACK
#define __stdcall
#define __cdecl
#define STDMETHODCALLTYPE
#define STDAPI extern "C" HRESULT

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// LONG and ULONG are built on 32-bit types because long has 64 bits on 64-bit Linux, which would
// change the layout of every structure that holds one.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uint64_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef uint64_t UINT_PTR;
typedef int64_t LONG_PTR;
typedef size_t SIZE_T;
typedef float FLOAT;
typedef char CHAR;
// char16_t is a type distinct from wchar_t, which has 32 bits on Linux. That lets wcslen and its
// relatives be overloaded for WCHAR, and means that text literals need the u prefix, not L.
typedef char16_t WCHAR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* HANDLE;
typedef void* HMODULE;
typedef void* HINSTANCE;
typedef void* HWND;
typedef void* HMONITOR;
typedef int32_t HRESULT;
typedef DWORD* LPDWORD;
// A plain address: the caller must cast it to the right function type before calling through it.
typedef void* FARPROC;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

// Compares field by field; the first difference decides, and Data4 is read only when the three
// leading fields agree.
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
#define IsEqualIID(a, b) IsEqualGUID(a, b)

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_FAIL ((HRESULT)0x80004005)
#define E_UNEXPECTED ((HRESULT)0x8000FFFF)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
// The low 16 bits carry a Win32 error code: 0x57 is 87, ERROR_INVALID_PARAMETER.
#define E_INVALIDARG ((HRESULT)0x80070057)
// Tests the sign bit only, so S_FALSE (1) also counts as success; comparing with S_OK instead
// would treat it as a failure. 0x80004005 becomes negative as a 32-bit HRESULT and so fails.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
