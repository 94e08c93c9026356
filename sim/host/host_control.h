// Control of the host service stand-in ZR_Log.DLL, for tests and qdx-play: what the
// plug-in logged, and what the host's services answer (directory, shared Direct3D
// devices, device descriptions). The plug-in never calls it.
//
// Threading: every function is safe to call from any thread at any time, also while the
// plug-in calls the services. A description returned by GetD3D9DeviceInfo or
// GetD3D11DeviceInfo stays valid until it is replaced, removed or Reset.
// The functions pass standard library types, so the caller is built with the same
// compiler and standard library as the stand-in (as every program of this project is).
#pragma once

#include <string>
#include <vector>

#include "platform/host_services.h"
#include "platform/platform.h"

#ifdef QDX_HOST_SERVICES_IMPLEMENTATION
#define QDX_HOST_CONTROL_API QDX_EXPORT_CPP
#else
#define QDX_HOST_CONTROL_API
#endif

namespace qdx::host {

using WideString = std::basic_string<WCHAR>;

// Number of calls of each service since the last Reset.
struct ServiceCalls {
  unsigned log = 0;
  unsigned directory = 0;
  unsigned d3d9Device = 0;
  unsigned d3d11Device = 0;
  unsigned d3d9DeviceInfo = 0;
  unsigned d3d11DeviceInfo = 0;
};

// Log messages, one per call, formatted as the Windows C runtime formats wide printf
// text, in the order of the calls.
QDX_HOST_CONTROL_API std::vector<std::string> LogLines();  // UTF-8
QDX_HOST_CONTROL_API std::vector<WideString> WideLogLines();
QDX_HOST_CONTROL_API void ClearLog();
// Also writes each message to stderr (UTF-8, one line each). Off at start.
QDX_HOST_CONTROL_API void SetLogEcho(bool enabled);

// What ordinal 341 answers; null gives back the default, the directory of ZR_Log.DLL
// itself (where the project's libvantadec.dll lies too). Without trailing separator.
QDX_HOST_CONTROL_API void SetHostDirectory(const WCHAR* directory);

// The shared devices that ordinals 401 and 406 hand out; borrowed, may be null (the
// start). The caller keeps them alive while the plug-in may use them.
QDX_HOST_CONTROL_API void SetD3D9Device(IDirect3DDevice9* device);
QDX_HOST_CONTROL_API void SetD3D11Device(ID3D11Device* device);

// The description that GetD3D9DeviceInfo / GetD3D11DeviceInfo return for `device`
// (copied); null `info` removes it, so that the service returns null for that device.
QDX_HOST_CONTROL_API void SetD3D9DeviceInfo(IDirect3DDevice9* device, const D3DDeviceInfo* info);
QDX_HOST_CONTROL_API void SetD3D11DeviceInfo(ID3D11Device* device, const D3DDeviceInfo* info);

QDX_HOST_CONTROL_API ServiceCalls Calls();

// A slow host: from now on GetD3D9DeviceInfo and GetD3D11DeviceInfo take this long to
// answer (0: at once). With MaxConcurrentDeviceInfoCalls, the most calls of the two that
// were in progress at the same moment, tests see whether callers were serialised.
QDX_HOST_CONTROL_API void SetDeviceInfoDelay(unsigned milliseconds);
QDX_HOST_CONTROL_API unsigned MaxConcurrentDeviceInfoCalls();

// Back to the start: empty log, no echo, default directory, no devices, no descriptions,
// no delay, all counts 0.
QDX_HOST_CONTROL_API void Reset();

}  // namespace qdx::host
