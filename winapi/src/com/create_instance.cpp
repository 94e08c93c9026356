// CoCreateInstance for the one class that the simulated machine registers: the WBEM
// locator, served in process.
#include "../wmi/wbem_locator.h"
#include "../wmi/wmi_faults.h"
#include "apartment.h"
#include "objbase.h"

extern "C" WINAPI_EXPORT HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid,
                                                  LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  HRESULT failure;
  // The output is already null here, so each failure from this point on leaves the caller with a
  // null pointer.
  if (winapi_machine::InjectedFailure(WINAPI_WMI_CREATE_LOCATOR, &failure)) return failure;
  if (winapi_com::CurrentApartment() == winapi_com::Apartment::None) return CO_E_NOTINITIALIZED;
  // The context is a bit mask: other bits may be set as long as the in-process one is among them.
  if (clsid != CLSID_WbemLocator || !(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  if (outer) return CLASS_E_NOAGGREGATION;
  // The local pointer holds the creator's reference until return; the caller's reference comes
  // from QueryInterface.
  qdx::ComPtr<IWbemLocator> locator = qdx::ComPtr<IWbemLocator>::Adopt(new winapi_machine::WbemLocator());
  return locator->QueryInterface(iid, object);
}
