// Test control of the software Direct3D 9 and 11 of the Linux build: live-object counts, to
// prove that nothing leaks, scripted failures of chosen calls, and a hold on the devices'
// copy engines. Not part of Direct3D; the
// plug-in never calls it. Safe to call from any thread.
#pragma once

#include "winapi/export.h"
#include "winapi/types.h"

// Objects alive right now, by kind. An immediate context lives and dies with its device and
// is not counted on its own.
struct WinapiD3DLiveObjects {
  unsigned direct3d9;   // IDirect3D9
  unsigned devices9;    // IDirect3DDevice9
  unsigned surfaces9;   // IDirect3DSurface9
  unsigned devices11;   // ID3D11Device
  unsigned textures11;  // ID3D11Texture2D
};

// The calls whose failure can be scripted.
enum WinapiD3DCall {
  WINAPI_D3D_CREATE_DEVICE9,    // IDirect3D9::CreateDevice
  WINAPI_D3D_CREATE_SURFACE9,   // IDirect3DDevice9::CreateOffscreenPlainSurface
  WINAPI_D3D_STRETCH_RECT,      // IDirect3DDevice9::StretchRect
  WINAPI_D3D_LOCK_RECT,         // IDirect3DSurface9::LockRect
  WINAPI_D3D_CREATE_DEVICE11,   // D3D11CreateDevice
  WINAPI_D3D_CREATE_TEXTURE2D,  // ID3D11Device::CreateTexture2D
  WINAPI_D3D_MAP,               // ID3D11DeviceContext::Map
  WINAPI_D3D_CALL_COUNT,
};

extern "C" {
WINAPI_EXPORT WinapiD3DLiveObjects winapi_d3d_live_objects(void);
// The sum of all kinds of winapi_d3d_live_objects.
WINAPI_EXPORT unsigned winapi_d3d_live_object_count(void);

// The nth call of `call` from now on (1: the next one) returns `result` and does nothing
// else: no object is made, nothing is copied or locked. One script per call; a new one
// replaces the old. Every call counts, whatever its arguments; the script is looked at
// before the arguments are.
WINAPI_EXPORT void winapi_d3d_fail_call(WinapiD3DCall call, unsigned nth, HRESULT result);
// Forgets every scripted failure.
WINAPI_EXPORT void winapi_d3d_clear_faults(void);

// Copies (StretchRect, CopySubresourceRegion, CopyResource) are queued on their device's
// copy engine, which makes them on a thread of its own. While held, no engine of any device
// starts a queued copy, so that a test can see what waits for one; the copies already under
// way finish, and a device that ends makes its queued copies all the same. Not held at
// start.
WINAPI_EXPORT void winapi_d3d_hold_copies(BOOL hold);
// Copies queued on any device and not yet made.
WINAPI_EXPORT unsigned winapi_d3d_unfinished_copies(void);
// Processor time that the copy engines of all devices have spent making copies, in
// nanoseconds; a copy's time is counted by the time it counts as made.
WINAPI_EXPORT unsigned long long winapi_d3d_copy_engine_cpu_ns(void);
}
