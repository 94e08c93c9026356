/*
 * Turns a WQL text into an enumerator in stages: the language and the query form are checked
 * first, then injected faults, and only then are the instances of the class looked up. A fault
 * therefore hides the lookup, while a malformed query reports its own error even with a fault set.
 */
#include "wbem_services.h"

#include "ascii_case.h"
#include "machine_classes.h"
#include "wbem_enumerator.h"
#include "wmi_faults.h"

namespace winapi_machine {
namespace {

// The class that `query` selects every property of, or null when it is not of that form.
const WCHAR* SelectedClass(const WCHAR* query) {
  if (!query) return nullptr;
  const WCHAR* className = AfterPrefixIgnoringAsciiCase(query, u"SELECT * FROM ");
  // A query that ends right after the prefix names no class and gives null. Whatever follows the
  // prefix is taken whole, so a WHERE clause would become part of the name.
  return className && *className ? className : nullptr;
}

// Which injectable fault a query of `className` answers to.
bool QueryFailure(const WCHAR* className, HRESULT* result, bool* withoutEnumerator) {
  *withoutEnumerator = false;
  if (EqualsIgnoringAsciiCase(className, u"Win32_OperatingSystem"))
    return InjectedFailure(WINAPI_WMI_QUERY_OPERATING_SYSTEM, result);
  if (!EqualsIgnoringAsciiCase(className, u"Win32_VideoController")) return false;
  // Asked before the null enumerator fault, so this one wins when both are set.
  if (InjectedFailure(WINAPI_WMI_QUERY_VIDEO_CONTROLLERS, result)) return true;
  *withoutEnumerator = InjectedFailure(WINAPI_WMI_NULL_ENUMERATOR, result);
  return *withoutEnumerator;
}

}  // namespace

HRESULT STDMETHODCALLTYPE WbemServices::QueryInterface(REFIID riid, void** object) {
  const bool known = riid == IID_IUnknown || riid == IID_IWbemServices;
  return winapi_com::AnswerQuery<IWbemServices>(known ? this : nullptr, object);
}

HRESULT STDMETHODCALLTYPE WbemServices::ExecQuery(const BSTR queryLanguage, const BSTR query, LONG flags,
                                                  IWbemContext* context, IEnumWbemClassObject** enumerator) {
  if (!enumerator) return WBEM_E_INVALID_PARAMETER;
  *enumerator = nullptr;
  if (!queryLanguage || !EqualsIgnoringAsciiCase(queryLanguage, u"WQL")) return WBEM_E_INVALID_QUERY_TYPE;
  const WCHAR* className = SelectedClass(query);
  if (!className) return WBEM_E_INVALID_QUERY;

  HRESULT failure;
  bool withoutEnumerator;
  // `*enumerator` is already null here, so an injected S_OK reaches the caller as success without
  // an enumerator.
  if (QueryFailure(className, &failure, &withoutEnumerator)) return failure;
  std::optional<WbemObjects> objects = InstancesOf(className);
  if (!objects) return WBEM_E_INVALID_CLASS;
  *enumerator = new WbemEnumerator(std::move(*objects));
  return WBEM_S_NO_ERROR;
}

}  // namespace winapi_machine
