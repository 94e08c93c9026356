// Counts every call of the runtime's AMF methods and applies the fault scripts that tests
// set through the control (amfrt_control.h).
//
// Threading: every function is safe from any thread.
#pragma once

#include <optional>

#include "control/call_site.h"
#include "platform/amf/types.h"

namespace amfrt {

// What a scripted call does instead of its work (see amfrt_fault_add).
struct Fault {
  amf::AMF_RESULT result;
  bool nullObject;
};

// Counts one call of `site`; returns the fault when this call is scripted.
std::optional<Fault> OnCall(CallSite site);

// What a scripted call that hands out an object returns: no object, the scripted result.
template <class T>
amf::AMF_RESULT ScriptedResult(const Fault& fault, T** out) {
  if (out) *out = nullptr;
  return fault.result;
}

// Scripts calls nth to nth + repeat - 1 from now on (repeat < 0: all from nth on).
void AddFault(CallSite site, long nth, long repeat, amf::AMF_RESULT result, bool nullObject);
void ClearFaults();
long CallCount(CallSite site);
// Forgets the scripts and the counts.
void ResetCallLedger();

}  // namespace amfrt
