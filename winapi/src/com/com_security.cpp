// COM call security: set once per process, then fixed; proxies take any blanket.
#include "com_security.h"

#include <atomic>

#include "../wmi/wmi_faults.h"
#include "objbase.h"

namespace winapi_machine {
namespace {

// Shared by all threads of the process, hence atomic.
std::atomic<bool> g_securitySet{false};

}  // namespace

void ResetComSecurity() { g_securitySet = false; }

}  // namespace winapi_machine

// The order of the checks matters: an injected failure or a rejected argument returns before the
// flag is touched, so neither uses up the one call that may succeed.
extern "C" WINAPI_EXPORT HRESULT CoInitializeSecurity(PSECURITY_DESCRIPTOR securityDescriptor,
                                                      LONG authServiceCount,
                                                      SOLE_AUTHENTICATION_SERVICE* authServices,
                                                      void* reserved1, DWORD authnLevel, DWORD impLevel,
                                                      void* authList, DWORD capabilities, void* reserved3) {
  using namespace winapi_machine;
  HRESULT failure;
  if (InjectedFailure(WINAPI_WMI_INITIALIZE_SECURITY, &failure)) return failure;
  // A count of -1 or 0 passes even with a null list; a count of 2 with a null list is refused.
  if (authServiceCount < -1 || (authServiceCount > 0 && !authServices)) return E_INVALIDARG;
  // Setting the flag and reading its old value are one step, so of two threads racing here exactly
  // one sees false and gets S_OK.
  if (g_securitySet.exchange(true)) return RPC_E_TOO_LATE;
  return S_OK;
}

extern "C" WINAPI_EXPORT HRESULT CoSetProxyBlanket(IUnknown* proxy, DWORD authnService, DWORD authzService,
                                                   OLECHAR* serverPrincipalName, DWORD authnLevel,
                                                   DWORD impLevel, RPC_AUTH_IDENTITY_HANDLE authInfo,
                                                   DWORD capabilities) {
  HRESULT failure;
  // Comes before the null check, so an injected result is returned even for a null proxy.
  if (winapi_machine::InjectedFailure(WINAPI_WMI_SET_PROXY_BLANKET, &failure)) return failure;
  return proxy ? S_OK : E_INVALIDARG;
}
