// The two functions that a host of the runtime looks up by name.
#include "amfrt_control.h"
#include "control/call_ledger.h"
#include "runtime/factory.h"

extern "C" {

AMFRT_API amf::AMF_RESULT AMFInit(amf::amf_uint64 version, amf::AMFFactory** ppFactory) {
  if (auto fault = amfrt::OnCall(amfrt::CallSite::AMFInit)) return amfrt::ScriptedResult(*fault, ppFactory);
  if (!ppFactory) return amf::AMF_INVALID_POINTER;
  *ppFactory = nullptr;
  // Callers built for another major version, or for a newer runtime, are not served.
  if ((version >> 48) != (amfrt::kRuntimeVersion >> 48) || version > amfrt::kRuntimeVersion) {
    return amf::AMF_NOT_SUPPORTED;
  }
  *ppFactory = &amfrt::TheFactory();
  return amf::AMF_OK;
}

AMFRT_API amf::AMF_RESULT AMFQueryVersion(amf::amf_uint64* pVersion) {
  if (auto fault = amfrt::OnCall(amfrt::CallSite::AMFQueryVersion)) return fault->result;
  if (!pVersion) return amf::AMF_INVALID_POINTER;
  *pVersion = amfrt::kRuntimeVersion;
  return amf::AMF_OK;
}

}  // extern "C"
