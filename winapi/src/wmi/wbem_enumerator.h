// A forward-only enumerator over the objects that one query found.
#pragma once

#include <mutex>

#include "../com/com_object.h"
#include "live_wmi_objects.h"
#include "machine_classes.h"

namespace winapi_machine {

class WbemEnumerator final : public winapi_com::CountedObject<IEnumWbemClassObject> {
 public:
  explicit WbemEnumerator(WbemObjects objects) : objects_(std::move(objects)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  // Never waits: the objects are known when the query returns.
  HRESULT STDMETHODCALLTYPE Next(LONG timeout, ULONG count, IWbemClassObject** objects,
                                 ULONG* returned) override;

 private:
  std::mutex mutex_;
  const WbemObjects objects_;
  size_t next_ = 0;
  LiveWmiObject live_;
};

}  // namespace winapi_machine
