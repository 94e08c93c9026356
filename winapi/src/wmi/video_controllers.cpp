/*
 * Holds the controller list behind one mutex; readers get a copy, and the setter replaces the list
 * as a whole.
 */
#include "video_controllers.h"

#include <mutex>

#include "winapi_machine.h"

namespace winapi_machine {
namespace {

std::mutex g_controllersMutex;
std::vector<VideoController> g_controllers;

// Keeps null apart from an empty text: only null becomes nullopt.
std::optional<WideText> OptionalText(const WCHAR* text) {
  if (!text) return std::nullopt;
  return WideText(text);
}

}  // namespace

std::vector<VideoController> VideoControllers() {
  std::lock_guard<std::mutex> lock(g_controllersMutex);
  return g_controllers;
}

void ClearVideoControllers() {
  std::lock_guard<std::mutex> lock(g_controllersMutex);
  g_controllers.clear();
}

}  // namespace winapi_machine

extern "C" WINAPI_EXPORT void winapi_machine_set_video_controllers(const WinapiVideoController* controllers,
                                                                   unsigned count) {
  using namespace winapi_machine;
  // The strings are copied before the lock is taken, so the mutex covers only the move, and the
  // caller may free its array afterwards. A count of 0 empties the list without reading
  // controllers.
  std::vector<VideoController> copies;
  for (unsigned i = 0; i < count; ++i)
    copies.push_back({OptionalText(controllers[i].pnpDeviceId), OptionalText(controllers[i].driverVersion)});
  std::lock_guard<std::mutex> lock(g_controllersMutex);
  g_controllers = std::move(copies);
}
