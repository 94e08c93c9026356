// Automation strings and variants: BSTR (a length-prefixed UTF-16 text) and the
// VARIANT that carries one property value.
#pragma once

#include "winapi/com.h"
#include "winapi/export.h"
#include "winapi/types.h"

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* BSTR;

typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

enum VARENUM {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_BOOL = 11,
  VT_UNKNOWN = 13,
  VT_UI4 = 19,
};

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    ULONG ulVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    IUnknown* punkVal;
  };
};
typedef VARIANT VARIANTARG;

extern "C" {
// A new BSTR holding a copy of the NUL-terminated `text`; null for a null `text`.
WINAPI_EXPORT BSTR SysAllocString(const OLECHAR* text);
// A new BSTR of `length` units copied from `text` (left zeroed when `text` is null).
WINAPI_EXPORT BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
WINAPI_EXPORT void SysFreeString(BSTR text);
// The units of `text` without its NUL; 0 for null.
WINAPI_EXPORT UINT SysStringLen(BSTR text);

WINAPI_EXPORT void VariantInit(VARIANTARG* value);
// Frees what the value owns (its BSTR, its interface reference) and leaves it VT_EMPTY.
WINAPI_EXPORT HRESULT VariantClear(VARIANTARG* value);
}
