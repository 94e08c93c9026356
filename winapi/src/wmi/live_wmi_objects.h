// Counts the live WMI objects, read through winapi_machine_live_wmi_objects.
#pragma once

namespace winapi_machine {

// A member that counts its object as live from construction to destruction.
class LiveWmiObject {
 public:
  LiveWmiObject();
  ~LiveWmiObject();
  LiveWmiObject(const LiveWmiObject&) = delete;
  LiveWmiObject& operator=(const LiveWmiObject&) = delete;
};

}  // namespace winapi_machine
