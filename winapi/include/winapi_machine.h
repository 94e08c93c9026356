// Test control of the simulated machine of the Linux build: the display adapters that
// EnumDisplayDevicesW enumerates, the video controllers that WMI's Win32_VideoController
// query returns, failures of each WMI step, the process-wide COM security state, and
// counts that prove the caller balanced and released everything. Not part of Win32;
// the plug-in never calls it. Safe to call from any thread.
#pragma once

#include "winapi/export.h"
#include "winapi/types.h"

// One display adapter. `deviceName` and `description` are cut to the 31 and 127 units
// that DISPLAY_DEVICEW holds; null stands for an empty text.
struct WinapiDisplayAdapter {
  const WCHAR* deviceName;   // e.g. \\.\DISPLAY1
  const WCHAR* description;  // DeviceString, e.g. the product name
  DWORD stateFlags;          // DISPLAY_DEVICE_* bits
};

// One Win32_VideoController object. A null text makes that property hold no value
// (VT_NULL), as WMI reports a property that the driver does not fill.
struct WinapiVideoController {
  const WCHAR* pnpDeviceId;    // PNPDeviceID, e.g. PCI\VEN_1002&DEV_67DF&SUBSYS_...
  const WCHAR* driverVersion;  // DriverVersion, e.g. 31.0.21001.45002
};

// The WMI steps whose failure can be injected.
enum WinapiWmiStep {
  WINAPI_WMI_INITIALIZE_SECURITY,      // CoInitializeSecurity
  WINAPI_WMI_CREATE_LOCATOR,           // CoCreateInstance of CLSID_WbemLocator
  WINAPI_WMI_CONNECT_SERVER,           // IWbemLocator::ConnectServer
  WINAPI_WMI_SET_PROXY_BLANKET,        // CoSetProxyBlanket
  WINAPI_WMI_QUERY_OPERATING_SYSTEM,   // ExecQuery of Win32_OperatingSystem
  WINAPI_WMI_QUERY_VIDEO_CONTROLLERS,  // ExecQuery of Win32_VideoController
  // ExecQuery of Win32_VideoController returns the injected result but no enumerator.
  WINAPI_WMI_NULL_ENUMERATOR,
  WINAPI_WMI_GET_PNP_DEVICE_ID,   // IWbemClassObject::Get of "PNPDeviceID"
  WINAPI_WMI_GET_DRIVER_VERSION,  // IWbemClassObject::Get of "DriverVersion"
  WINAPI_WMI_STEP_COUNT,
};

// Calls of the current thread's COM apartment functions since the thread began.
struct WinapiComCalls {
  unsigned coInitialize;    // CoInitialize and CoInitializeEx, whatever they returned
  unsigned coUninitialize;  // CoUninitialize, also when the thread had no apartment
};

extern "C" {
// Replaces the display adapters, enumerated in this order. The texts are copied.
WINAPI_EXPORT void winapi_machine_set_display_adapters(const WinapiDisplayAdapter* adapters, unsigned count);
// Replaces the video controllers, returned by WMI in this order. The texts are copied;
// a query already running keeps the controllers it started with.
WINAPI_EXPORT void winapi_machine_set_video_controllers(const WinapiVideoController* controllers,
                                                        unsigned count);

// From now on every call of `step` returns `result` and does nothing else, until
// cleared. One fault per step; a new one replaces the old.
WINAPI_EXPORT void winapi_machine_fail_wmi_step(WinapiWmiStep step, HRESULT result);
WINAPI_EXPORT void winapi_machine_clear_wmi_faults(void);

// Forgets that COM security was set: the next CoInitializeSecurity succeeds again.
WINAPI_EXPORT void winapi_machine_reset_com_security(void);

// Empties both lists, clears the faults and resets the COM security state.
WINAPI_EXPORT void winapi_machine_reset(void);

// WMI objects (locators, services, enumerators, class objects) alive right now.
WINAPI_EXPORT unsigned winapi_machine_live_wmi_objects(void);
// BSTRs allocated and not yet freed, by anyone in the process.
WINAPI_EXPORT unsigned winapi_machine_live_bstrs(void);

WINAPI_EXPORT WinapiComCalls winapi_machine_com_calls(void);
}
