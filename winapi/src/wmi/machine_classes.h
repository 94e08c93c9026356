// The WMI classes of the simulated machine and their objects.
#pragma once

#include <optional>
#include <vector>

#include "qdx/ref_ptr.h"
#include "wbemidl.h"

namespace winapi_machine {

using WbemObjects = std::vector<qdx::ComPtr<IWbemClassObject>>;

// The objects of `className` as the machine is now, or none for a class it lacks:
// one Win32_OperatingSystem and the Win32_VideoController list.
std::optional<WbemObjects> InstancesOf(const WCHAR* className);

}  // namespace winapi_machine
