// The version of the display driver behind an adapter, read through WMI.
#pragma once

#include <cstdint>

#include "eligibility/name_text.h"

// Walks the Win32_VideoController objects and gives `version` the DriverVersion of the
// first one whose PNPDeviceID contains "DEV_<deviceId in upper-case hex>". False, with
// `version` unchanged, when there is none or a step fails; every failure is logged.
// The calling thread must have initialised COM: every way out ends with the
// CoUninitialize that balances it.
bool getAMDDriverVersion(WideString& version, uint32_t deviceId);
