/*
 * Empties variants; clearing first frees a BSTR or releases a non-null interface pointer.
 */
#include "oleauto.h"

extern "C" WINAPI_EXPORT void VariantInit(VARIANTARG* value) {
  value->vt = VT_EMPTY;
  value->wReserved1 = value->wReserved2 = value->wReserved3 = 0;
  value->llVal = 0;
}

extern "C" WINAPI_EXPORT HRESULT VariantClear(VARIANTARG* value) {
  if (!value) return E_INVALIDARG;
  if (value->vt == VT_BSTR) SysFreeString(value->bstrVal);
  if (value->vt == VT_UNKNOWN && value->punkVal) value->punkVal->Release();
  // Leaves VT_EMPTY, so a second clear doesn't release the value again.
  VariantInit(value);
  return S_OK;
}
