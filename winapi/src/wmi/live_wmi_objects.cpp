/*
 * Keeps one atomic count, raised by each LiveWmiObject constructed and lowered by each destroyed,
 * so threads can share it without a lock.
 */
#include "live_wmi_objects.h"

#include <atomic>

#include "winapi_machine.h"

namespace winapi_machine {
namespace {

std::atomic<unsigned> g_liveWmiObjects{0};

}  // namespace

LiveWmiObject::LiveWmiObject() { ++g_liveWmiObjects; }
LiveWmiObject::~LiveWmiObject() { --g_liveWmiObjects; }

}  // namespace winapi_machine

extern "C" WINAPI_EXPORT unsigned winapi_machine_live_wmi_objects(void) {
  return winapi_machine::g_liveWmiObjects.load();
}
