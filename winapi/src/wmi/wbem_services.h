// The services proxy of the ROOT\CIMV2 namespace: runs WQL queries of the form
// SELECT * FROM <class> over the simulated machine.
#pragma once

#include "../com/com_object.h"
#include "live_wmi_objects.h"
#include "wbemidl.h"

namespace winapi_machine {

class WbemServices final : public winapi_com::CountedObject<IWbemServices> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  HRESULT STDMETHODCALLTYPE ExecQuery(const BSTR queryLanguage, const BSTR query, LONG flags,
                                      IWbemContext* context, IEnumWbemClassObject** enumerator) override;

 private:
  LiveWmiObject live_;
};

}  // namespace winapi_machine
