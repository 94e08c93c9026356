#include "eligibility/device_names.h"

namespace {

// A name matches a rule when it contains `text`, and also "AMD RADEON" when
// `needsMakerName` is set.
struct DeviceNameRule {
  const WCHAR* text;
  bool needsMakerName;
};

// Vega graphics of AMD's APUs (the pair rules), then two names refused outright.
const DeviceNameRule refusedDeviceNames[] = {
    {W("VEGA 1 GRAPHICS"), true},          {W("VEGA 2 GRAPHICS"), true},
    {W("VEGA 3 GRAPHICS"), true},          {W("VEGA 4 GRAPHICS"), true},
    {W("VEGA 5 GRAPHICS"), true},          {W("VEGA 6 GRAPHICS"), true},
    {W("VEGA 7 GRAPHICS"), true},          {W("VEGA 8 GRAPHICS"), true},
    {W("VEGA 9 GRAPHICS"), true},          {W("VEGA 10 GRAPHICS"), true},
    {W("VEGA 11 GRAPHICS"), true},         {W("VEGA10 GRAPHICS"), true},
    {W("VEGA11 GRAPHICS"), true},          {W("VEGA 1 MOBILE GRAPHICS"), true},
    {W("VEGA 2 MOBILE GRAPHICS"), true},   {W("VEGA 3 MOBILE GRAPHICS"), true},
    {W("VEGA 4 MOBILE GRAPHICS"), true},   {W("VEGA 5 MOBILE GRAPHICS"), true},
    {W("VEGA 6 MOBILE GRAPHICS"), true},   {W("VEGA 7 MOBILE GRAPHICS"), true},
    {W("VEGA 8 MOBILE GRAPHICS"), true},   {W("VEGA 9 MOBILE GRAPHICS"), true},
    {W("VEGA 10 MOBILE GRAPHICS"), true},  {W("VEGA 11 MOBILE GRAPHICS"), true},
    {W("VEGA10 MOBILE GRAPHICS"), true},   {W("VEGA11 MOBILE GRAPHICS"), true},
    {W("AMD RADEON(TM) GRAPHICS"), false}, {W("AMD RADEON HD 7800"), false},
};

}  // namespace

int checkAMDDeviceName(const WCHAR* name) {
  const bool hasMakerName = wcsstr(name, W("AMD RADEON")) != nullptr;
  for (const DeviceNameRule& rule : refusedDeviceNames) {
    if ((hasMakerName || !rule.needsMakerName) && wcsstr(name, rule.text)) return 0;
  }
  return 1;
}
