/*
 * Answers property reads from a fixed list: Get scans it in order, lets an injected fault on the
 * matched property win, then fills whichever outputs the caller passed.
 */
#include "wbem_object.h"

#include "ascii_case.h"
#include "wmi_faults.h"

namespace winapi_machine {
namespace {

constexpr CIMTYPE kCimString = 8;

}  // namespace

HRESULT STDMETHODCALLTYPE WbemObject::QueryInterface(REFIID riid, void** object) {
  const bool known = riid == IID_IUnknown || riid == IID_IWbemClassObject;
  return winapi_com::AnswerQuery<IWbemClassObject>(known ? this : nullptr, object);
}

HRESULT STDMETHODCALLTYPE WbemObject::Get(LPCWSTR name, LONG flags, VARIANT* value, CIMTYPE* type,
                                          LONG* flavor) {
  if (!name) return WBEM_E_INVALID_PARAMETER;
  for (const WbemProperty& property : properties_) {
    if (!EqualsIgnoringAsciiCase(name, property.name.c_str())) continue;
    HRESULT failure;
    if (property.faultStep && InjectedFailure(*property.faultStep, &failure)) return failure;
    if (value) {
      VariantInit(value);
      if (property.value) {
        // `vt` is still VT_EMPTY here, so a failed allocation leaves the caller a VARIANT that
        // owns no string; VT_BSTR is set only once there is one for VariantClear to free.
        value->bstrVal = SysAllocString(property.value->c_str());
        if (!value->bstrVal) return E_OUTOFMEMORY;
        value->vt = VT_BSTR;
      } else {
        value->vt = VT_NULL;
      }
    }
    if (type) *type = kCimString;
    if (flavor) *flavor = 0;
    return WBEM_S_NO_ERROR;
  }
  return WBEM_E_NOT_FOUND;
}

}  // namespace winapi_machine
