/*
 * Answers a class name with newly built objects: one with fixed values for the operating system,
 * or one for each video controller configured at that moment.
 */
#include "machine_classes.h"

#include "ascii_case.h"
#include "video_controllers.h"
#include "wbem_object.h"

namespace winapi_machine {
namespace {

qdx::ComPtr<IWbemClassObject> MakeObject(std::vector<WbemProperty> properties) {
  return qdx::ComPtr<IWbemClassObject>::Adopt(new WbemObject(std::move(properties)));
}

WbemObjects OperatingSystems() {
  WbemObjects objects;
  objects.push_back(MakeObject(
      {{u"Caption", u"Microsoft Windows 10 Pro", std::nullopt}, {u"Version", u"10.0.19045", std::nullopt}}));
  return objects;
}

// Loops over a copy of the list, so a change made meanwhile doesn't disturb it.
WbemObjects VideoControllerObjects() {
  WbemObjects objects;
  for (const VideoController& controller : VideoControllers()) {
    objects.push_back(
        MakeObject({{u"PNPDeviceID", controller.pnpDeviceId, WINAPI_WMI_GET_PNP_DEVICE_ID},
                    {u"DriverVersion", controller.driverVersion, WINAPI_WMI_GET_DRIVER_VERSION}}));
  }
  return objects;
}

}  // namespace

// An empty vector and nullopt differ: without controllers Win32_VideoController is still a known
// class with no instances, while an unknown name gives nullopt.
std::optional<WbemObjects> InstancesOf(const WCHAR* className) {
  if (EqualsIgnoringAsciiCase(className, u"Win32_OperatingSystem")) return OperatingSystems();
  if (EqualsIgnoringAsciiCase(className, u"Win32_VideoController")) return VideoControllerObjects();
  return std::nullopt;
}

}  // namespace winapi_machine
