// The WBEM locator, the class that CoCreateInstance makes for CLSID_WbemLocator.
#pragma once

#include "../com/com_object.h"
#include "live_wmi_objects.h"
#include "wbemidl.h"

namespace winapi_machine {

class WbemLocator final : public winapi_com::CountedObject<IWbemLocator> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  // Connects to ROOT\CIMV2 only, the one namespace of the simulated machine.
  HRESULT STDMETHODCALLTYPE ConnectServer(const BSTR networkResource, const BSTR user, const BSTR password,
                                          const BSTR locale, LONG securityFlags, const BSTR authority,
                                          IWbemContext* context, IWbemServices** services) override;

 private:
  LiveWmiObject live_;
};

}  // namespace winapi_machine
