// What Windows Management Instrumentation says of the machine's video controllers, asked
// the plain way a system tool asks it. The suite compares the plug-in's driver query with it.
#pragma once

#include <string>
#include <vector>

namespace qdx::wintest {

struct VideoController {
  std::string pnpDeviceId;    // "PNPDeviceID", e.g. PCI\VEN_1002&DEV_67DF&...
  std::string driverVersion;  // "DriverVersion"
};

// Win32_VideoController objects of ROOT\CIMV2 in WMI's order; empty with `*error` set when
// the query fails. Initialises COM on the calling thread (single-threaded apartment, as the
// plug-in does) for the duration of the call.
std::vector<VideoController> QueryVideoControllers(std::string* error);

}  // namespace qdx::wintest
