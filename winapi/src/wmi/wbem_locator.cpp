/*
 * Checks a connection request and creates the services object for the one namespace it accepts.
 * The order of the checks decides the error: an injected failure comes before a wrong namespace,
 * and that before credentials.
 */
#include "wbem_locator.h"

#include "ascii_case.h"
#include "wbem_services.h"
#include "wmi_faults.h"

namespace winapi_machine {

HRESULT STDMETHODCALLTYPE WbemLocator::QueryInterface(REFIID riid, void** object) {
  const bool known = riid == IID_IUnknown || riid == IID_IWbemLocator;
  return winapi_com::AnswerQuery<IWbemLocator>(known ? this : nullptr, object);
}

// User and password are tested only for null, so even one without text is refused. The locale,
// flags, authority and context are ignored.
HRESULT STDMETHODCALLTYPE WbemLocator::ConnectServer(const BSTR networkResource, const BSTR user,
                                                     const BSTR password, const BSTR locale,
                                                     LONG securityFlags, const BSTR authority,
                                                     IWbemContext* context, IWbemServices** services) {
  if (!services) return WBEM_E_INVALID_PARAMETER;
  *services = nullptr;
  // The output is already null here, so the failures below leave no stale pointer.
  HRESULT failure;
  if (InjectedFailure(WINAPI_WMI_CONNECT_SERVER, &failure)) return failure;
  if (!networkResource || !EqualsIgnoringAsciiCase(networkResource, u"ROOT\\CIMV2"))
    return WBEM_E_INVALID_NAMESPACE;
  // The one namespace is local, and Windows takes no credentials for a local connection.
  if (user || password) return WBEM_E_LOCAL_CREDENTIALS;
  *services = new WbemServices();
  return WBEM_S_NO_ERROR;
}

}  // namespace winapi_machine
