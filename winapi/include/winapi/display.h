// Display adapters as Windows enumerates them, over the simulated machine of
// winapi_machine.h.
#pragma once

#include "winapi/export.h"
#include "winapi/types.h"

#define DISPLAY_DEVICE_ATTACHED_TO_DESKTOP 0x00000001u
#define DISPLAY_DEVICE_MULTI_DRIVER 0x00000002u
#define DISPLAY_DEVICE_PRIMARY_DEVICE 0x00000004u
#define DISPLAY_DEVICE_MIRRORING_DRIVER 0x00000008u
#define DISPLAY_DEVICE_VGA_COMPATIBLE 0x00000010u

struct DISPLAY_DEVICEW {
  DWORD cb;
  WCHAR DeviceName[32];
  WCHAR DeviceString[128];
  DWORD StateFlags;
  WCHAR DeviceID[128];
  WCHAR DeviceKey[128];
};
typedef DISPLAY_DEVICEW* PDISPLAY_DEVICEW;
static_assert(sizeof(DISPLAY_DEVICEW) == 840, "DISPLAY_DEVICEW has its Windows size");

extern "C" {
// With a null `device`, describes display adapter number `index` and returns TRUE, or
// returns FALSE past the last one. `cb` must be set to the structure's size.
WINAPI_EXPORT BOOL EnumDisplayDevicesW(LPCWSTR device, DWORD index, PDISPLAY_DEVICEW displayDevice,
                                       DWORD flags);
}
