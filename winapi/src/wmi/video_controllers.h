// The Win32_VideoController objects of the simulated machine.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "winapi/types.h"

namespace winapi_machine {

using WideText = std::basic_string<WCHAR>;

struct VideoController {
  std::optional<WideText> pnpDeviceId;
  std::optional<WideText> driverVersion;
};

// A copy of the controllers as they are now.
std::vector<VideoController> VideoControllers();
void ClearVideoControllers();

}  // namespace winapi_machine
