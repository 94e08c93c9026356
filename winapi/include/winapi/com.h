// COM basics: IUnknown and per-thread apartments.
#pragma once

#include "winapi/export.h"
#include "winapi/types.h"

#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106)
#define RPC_E_TOO_LATE ((HRESULT)0x80010119)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0)

enum COINIT {
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
};

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

extern "C" {
WINAPI_EXPORT extern const IID IID_IUnknown;
// A thread enters a single-threaded apartment (S_OK, S_FALSE when already in one)
// or, when it already is in the multithreaded apartment, gets RPC_E_CHANGED_MODE.
WINAPI_EXPORT HRESULT CoInitialize(LPVOID reserved);
WINAPI_EXPORT HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
WINAPI_EXPORT void CoUninitialize(void);
}
