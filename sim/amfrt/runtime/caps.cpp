/*
 * Answers with an acceleration type fixed at construction, so a later change of the settings does
 * not reach an existing object.
 */
#include "runtime/caps.h"

#include "control/call_ledger.h"

namespace amfrt {

Caps::Caps(amf::AMF_ACCELERATION_TYPE accelerationType)
    : WithProperties(ObjectKind::Caps), accelerationType_(accelerationType) {}

amf::AMF_RESULT Caps::QueryInterface(const amf::AMFGuid& interfaceId, void** ppInterface) {
  if (!ppInterface) return amf::AMF_INVALID_POINTER;
  if (!IsOneOf(interfaceId, {amf::AMFInterface::IID(), amf::AMFPropertyStorage::IID()})) {
    *ppInterface = nullptr;
    return amf::AMF_NO_INTERFACE;
  }
  *ppInterface = static_cast<amf::AMFCaps*>(HandOut(this));
  return amf::AMF_OK;
}

amf::AMF_ACCELERATION_TYPE Caps::GetAccelerationType() const {
  if (auto fault = OnCall(CallSite::CapsGetAccelerationType)) {
    // This method has no result code, so the number scripted as the fault's result is returned as
    // the acceleration type.
    return static_cast<amf::AMF_ACCELERATION_TYPE>(fault->result);
  }
  return accelerationType_;
}

}  // namespace amfrt
