// The WMI client interfaces that the plug-in uses to read the video controllers, with
// the methods it calls. In the Linux build they run over the simulated machine of
// winapi_machine.h.
#pragma once

#include <objbase.h>

#include "oleauto.h"
#include "winapi/export.h"

typedef LONG CIMTYPE;

enum WBEM_GENERIC_FLAG_TYPE {
  WBEM_FLAG_RETURN_WBEM_COMPLETE = 0x0,
  WBEM_FLAG_RETURN_IMMEDIATELY = 0x10,
  WBEM_FLAG_FORWARD_ONLY = 0x20,
};

enum WBEM_TIMEOUT_TYPE : unsigned int {
  WBEM_NO_WAIT = 0,
  WBEM_INFINITE = 0xFFFFFFFFu,
};

#define WBEM_S_NO_ERROR ((HRESULT)0)
#define WBEM_S_FALSE ((HRESULT)1)
#define WBEM_S_TIMEDOUT ((HRESULT)0x40004)
#define WBEM_E_FAILED ((HRESULT)0x80041001)
#define WBEM_E_NOT_FOUND ((HRESULT)0x80041002)
#define WBEM_E_ACCESS_DENIED ((HRESULT)0x80041003)
#define WBEM_E_INVALID_PARAMETER ((HRESULT)0x80041008)
#define WBEM_E_INVALID_NAMESPACE ((HRESULT)0x8004100E)
#define WBEM_E_INVALID_CLASS ((HRESULT)0x80041010)
#define WBEM_E_INVALID_QUERY ((HRESULT)0x80041017)
#define WBEM_E_INVALID_QUERY_TYPE ((HRESULT)0x80041018)
#define WBEM_E_LOCAL_CREDENTIALS ((HRESULT)0x80041064)

struct IWbemContext;

struct IWbemClassObject : IUnknown {
  // Reads property `name` into `value`; a property without a value gives VT_NULL.
  virtual HRESULT STDMETHODCALLTYPE Get(LPCWSTR name, LONG flags, VARIANT* value, CIMTYPE* type,
                                        LONG* flavor) = 0;
};

struct IEnumWbemClassObject : IUnknown {
  // Hands out up to `count` objects; WBEM_S_FALSE when fewer were left.
  virtual HRESULT STDMETHODCALLTYPE Next(LONG timeout, ULONG count, IWbemClassObject** objects,
                                         ULONG* returned) = 0;
};

struct IWbemServices : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE ExecQuery(const BSTR queryLanguage, const BSTR query, LONG flags,
                                              IWbemContext* context, IEnumWbemClassObject** enumerator) = 0;
};

struct IWbemLocator : IUnknown {
  // Connects to the local ROOT\CIMV2 only (WBEM_E_INVALID_NAMESPACE otherwise); a user or a
  // password fails with WBEM_E_LOCAL_CREDENTIALS, as Windows refuses them for a local namespace.
  virtual HRESULT STDMETHODCALLTYPE ConnectServer(const BSTR networkResource, const BSTR user,
                                                  const BSTR password, const BSTR locale, LONG securityFlags,
                                                  const BSTR authority, IWbemContext* context,
                                                  IWbemServices** services) = 0;
};

extern "C" {
WINAPI_EXPORT extern const CLSID CLSID_WbemLocator;
WINAPI_EXPORT extern const IID IID_IWbemLocator;
WINAPI_EXPORT extern const IID IID_IWbemServices;
WINAPI_EXPORT extern const IID IID_IEnumWbemClassObject;
WINAPI_EXPORT extern const IID IID_IWbemClassObject;
}
