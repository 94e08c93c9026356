// The control functions of the AMF runtime stand-in (sim/amfrt/amfrt_control.h), bound at
// run time. The suite does not import amfrt64.dll: one of its phases runs without it, as a
// machine without AMD's runtime does, and the plug-in itself loads it by name only.
#pragma once

#include "sim/amfrt/amfrt_control.h"

namespace qdx::wintest {

struct AmfrtRuntime {
  decltype(&amfrt_reset) reset = nullptr;
  decltype(&amfrt_set_backend) setBackend = nullptr;
  decltype(&amfrt_live_objects) liveObjects = nullptr;
  decltype(&amfrt_call_count) callCount = nullptr;
  decltype(&amfrt_fault_add) faultAdd = nullptr;
  decltype(&amfrt_fault_clear) faultClear = nullptr;

  // amfrt64.dll from the program's directory (the one the plug-in loads too), with every
  // function found; null when the DLL or a function is missing.
  static const AmfrtRuntime* Load();
};

}  // namespace qdx::wintest
