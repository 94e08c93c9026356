// Direct3D 9 for the Linux build: a software device whose surfaces live in CPU memory.
// Names, signatures and values are those of Windows; only the methods the project calls are
// declared, so the vtable layout differs from Windows' (every module of the Linux build
// compiles against this header, so they agree among themselves).
//
// Threading: every object may be used from several threads at once. A device serialises
// its own work and that of its surfaces under one lock, whether or not it was created with
// D3DCREATE_MULTITHREADED. Memory returned by LockRect is the caller's until UnlockRect.
// As on a GPU, StretchRect only queues its copy: the device's copy engine makes the copies
// on a thread of its own, in the order they were queued (a small or a whole copy with
// none before it still to make is made at once, as fast hardware would), and LockRect waits for the queued
// copies that read or write its surface (winapi_d3d_control.h can hold them, for tests).
// A copy of a whole surface into one of the same format and size, as video memory is
// renamed, costs next to nothing: the two share their memory until either is written.
//
// Lifetime: COM reference counting. A device holds a reference on the IDirect3D9 that made
// it, and every surface holds a reference on its device, so a device lives as long as any
// of its surfaces (winapi_d3d_control.h counts the live objects).
#pragma once

#include "d3d9types.h"
#include "winapi/com.h"
#include "winapi/export.h"

#define D3D_SDK_VERSION 32
#define D3DADAPTER_DEFAULT 0

#define D3DCREATE_FPU_PRESERVE 0x00000002L
#define D3DCREATE_MULTITHREADED 0x00000004L
#define D3DCREATE_PUREDEVICE 0x00000010L
#define D3DCREATE_SOFTWARE_VERTEXPROCESSING 0x00000020L
#define D3DCREATE_HARDWARE_VERTEXPROCESSING 0x00000040L
#define D3DCREATE_MIXED_VERTEXPROCESSING 0x00000080L

#define D3D_OK S_OK
#define D3DERR_OUTOFVIDEOMEMORY ((HRESULT)0x8876017C)
#define D3DERR_NOTAVAILABLE ((HRESULT)0x8876086A)
#define D3DERR_INVALIDCALL ((HRESULT)0x8876086C)
#define D3DERR_WASSTILLDRAWING ((HRESULT)0x8876021C)

struct IDirect3DDevice9;

struct IDirect3D9 : IUnknown {
  // Adapter D3DADAPTER_DEFAULT (the only one) and D3DDEVTYPE_HAL only. BehaviorFlags must
  // hold exactly one of the three vertex-processing flags, as on Windows. The focus window
  // may be null; presentation parameters are required but only checked for presence.
  virtual HRESULT STDMETHODCALLTYPE CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                                 DWORD BehaviorFlags,
                                                 D3DPRESENT_PARAMETERS* pPresentationParameters,
                                                 IDirect3DDevice9** ppReturnedDeviceInterface) = 0;

 protected:
  ~IDirect3D9() = default;
};

struct IDirect3DResource9 : IUnknown {
  // Adds a reference to the device for the caller.
  virtual HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** ppDevice) = 0;
  virtual D3DRESOURCETYPE STDMETHODCALLTYPE GetType() = 0;

 protected:
  ~IDirect3DResource9() = default;
};

// An off-screen plain surface. NV12 and P010 memory as Direct3D 9 drivers lay it out:
// Height rows of luma at Pitch bytes each, then Height/2 rows of interleaved UV samples at
// the same Pitch (P010: 16-bit samples, value in the high 10 bits).
struct IDirect3DSurface9 : IDirect3DResource9 {
  virtual HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* pDesc) = 0;
  // Locks the whole surface (rect null) or a rectangle inside it, which must be non-empty
  // and, for NV12/P010, start and end on even coordinates. pBits then points at the
  // rectangle's first luma byte; the chroma rows of the surface start Pitch*Height bytes
  // after the surface's first byte. A surface that is already locked: D3DERR_INVALIDCALL;
  // no memory for a surface whose pixels a copy shares with another: E_OUTOFMEMORY. With
  // D3DLOCK_DISCARD on the whole surface the caller writes every byte, the memory's contents
  // are undefined; with D3DLOCK_READONLY it must write none. Waits for the queued copies
  // from or to the surface; with D3DLOCK_DONOTWAIT it returns D3DERR_WASSTILLDRAWING
  // instead while there are any.
  virtual HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
  // D3DERR_INVALIDCALL when the surface is not locked.
  virtual HRESULT STDMETHODCALLTYPE UnlockRect() = 0;

 protected:
  ~IDirect3DSurface9() = default;
};

struct IDirect3DDevice9 : IUnknown {
  // Adds a reference to the IDirect3D9 for the caller.
  virtual HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** ppD3D9) = 0;
  // Formats: NV12 and P010 (four-character codes), with even, non-zero width and height up
  // to 16384. Pools: D3DPOOL_DEFAULT, D3DPOOL_SYSTEMMEM, D3DPOOL_SCRATCH (D3DPOOL_MANAGED is
  // refused, as on Windows). Shared handles are not supported: pSharedHandle must be null.
  // New surfaces hold zero bytes.
  virtual HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                                D3DPOOL Pool, IDirect3DSurface9** ppSurface,
                                                                HANDLE* pSharedHandle) = 0;
  // Copies a rectangle (null: the whole surface) between two different D3DPOOL_DEFAULT
  // surfaces of this device with the same format, luma and chroma. As for off-screen plain
  // surfaces on Windows, the two rectangles must have the same size (no stretching), each
  // must lie inside its surface and be non-empty, and neither surface may be locked; NV12
  // and P010 rectangles must have even coordinates. Any of these broken:
  // D3DERR_INVALIDCALL and nothing is copied. The filter is accepted and has no effect on
  // an unscaled copy. The copy is queued: D3D_OK means it will be made.
  virtual HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                                IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                                                D3DTEXTUREFILTERTYPE Filter) = 0;

 protected:
  ~IDirect3DDevice9() = default;
};

typedef IDirect3D9* LPDIRECT3D9;
typedef IDirect3DDevice9* LPDIRECT3DDEVICE9;
typedef IDirect3DSurface9* LPDIRECT3DSURFACE9;

extern "C" {
WINAPI_EXPORT extern const IID IID_IDirect3D9;
WINAPI_EXPORT extern const IID IID_IDirect3DDevice9;
WINAPI_EXPORT extern const IID IID_IDirect3DResource9;
WINAPI_EXPORT extern const IID IID_IDirect3DSurface9;

// Null when SDKVersion is not D3D_SDK_VERSION, as on Windows.
WINAPI_EXPORT IDirect3D9* WINAPI Direct3DCreate9(UINT SDKVersion);
}
