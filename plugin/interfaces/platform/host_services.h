// Services of the host's library ZR_Log.DLL, imported when the plug-in loads. On
// Windows four of them are imported by ordinal (see plugin/boundary/ZR_Log.def);
// the names below are the ones this code base gives them.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct IDirect3DDevice9;
struct ID3D11Device;

// The host's description of the adapter behind one of its Direct3D devices.
struct D3DDeviceInfo {
  uint32_t vendorId;  // PCI vendor id; AMD is 0x1002
  uint32_t deviceId;  // PCI device id
  uint8_t reserved[24];
  char adapterName[512];  // NUL-terminated ANSI product name
  char secondName[512];   // Direct3D 9 record only: a second NUL-terminated ANSI name
};
static_assert(offsetof(D3DDeviceInfo, vendorId) == 0, "D3DDeviceInfo layout");
static_assert(offsetof(D3DDeviceInfo, deviceId) == 4, "D3DDeviceInfo layout");
static_assert(offsetof(D3DDeviceInfo, adapterName) == 32, "D3DDeviceInfo layout");
static_assert(offsetof(D3DDeviceInfo, secondName) == 544, "D3DDeviceInfo layout");

constexpr int kHostDirectoryCapacity = 2048;

#ifdef QDX_HOST_SERVICES_IMPLEMENTATION
#define QDX_HOST_API QDX_EXPORT
#else
#define QDX_HOST_API extern "C"
#endif

// Ordinal 2: one log message, a wide printf-style format in which %s takes wide text.
QDX_HOST_API int HostLog(const WCHAR* format, ...);
// Ordinal 341: the host's directory (where its libvantadec.dll lives), NUL-terminated,
// without a trailing separator.
QDX_HOST_API int HostGetDirectory(WCHAR* buffer, int capacity);
// Ordinals 401 and 406: the host's shared devices, or null. No reference is added.
QDX_HOST_API int HostGetD3D9Device(IDirect3DDevice9** device);
QDX_HOST_API int HostGetD3D11Device(ID3D11Device** device);
// By name: the host-owned description of a shared device, or null.
QDX_HOST_API const D3DDeviceInfo* GetD3D9DeviceInfo(IDirect3DDevice9* device);
QDX_HOST_API const D3DDeviceInfo* GetD3D11DeviceInfo(ID3D11Device* device);
