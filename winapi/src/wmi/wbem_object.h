// A WMI class object: named properties, each a text or no value.
#pragma once

#include <optional>
#include <vector>

#include "../com/com_object.h"
#include "live_wmi_objects.h"
#include "video_controllers.h"  // WideText
#include "wbemidl.h"
#include "winapi_machine.h"

namespace winapi_machine {

struct WbemProperty {
  WideText name;
  std::optional<WideText> value;  // none: the property holds no value (VT_NULL)
  // The injectable step whose fault makes Get of this property fail, if any.
  std::optional<WinapiWmiStep> faultStep;
};

class WbemObject final : public winapi_com::CountedObject<IWbemClassObject> {
 public:
  explicit WbemObject(std::vector<WbemProperty> properties) : properties_(std::move(properties)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  HRESULT STDMETHODCALLTYPE Get(LPCWSTR name, LONG flags, VARIANT* value, CIMTYPE* type,
                                LONG* flavor) override;

 private:
  const std::vector<WbemProperty> properties_;
  LiveWmiObject live_;
};

}  // namespace winapi_machine
