// AMFCaps of a decoder component: the acceleration type that the control sets.
//
// Threading: safe from any thread.
#pragma once

#include "runtime/property_store.h"
#include "runtime/ref_counted.h"
#include "runtime/unused_methods.h"

namespace amfrt {

class Caps final : public WithProperties<RefCounted<UnusedCapsMethods<amf::AMFCaps>>> {
 public:
  explicit Caps(amf::AMF_ACCELERATION_TYPE accelerationType);

  amf::AMF_RESULT QueryInterface(const amf::AMFGuid& interfaceId, void** ppInterface) override;
  amf::AMF_ACCELERATION_TYPE GetAccelerationType() const override;

 private:
  amf::AMF_ACCELERATION_TYPE accelerationType_;
};

}  // namespace amfrt
