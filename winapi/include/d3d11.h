// Direct3D 11 for the Linux build: a software device whose textures live in CPU memory.
// Names, signatures and values are those of Windows; only the methods the project calls are
// declared, so the vtable layout differs from Windows' (every module of the Linux build
// compiles against this header, so they agree among themselves).
//
// Threading: every object may be used from several threads at once. A device, its immediate
// context and its textures do their work under one recursive lock per device, the lock that
// ID3D10Multithread / ID3D11Multithread Enter and Leave (d3d10.h, d3d11_4.h). Memory returned
// by Map is the caller's until Unmap. As on a GPU, copies are only queued: the device's copy
// engine makes them on a thread of its own, in the order they were queued (a small or a
// whole copy with none before it still to make is made at once, as fast hardware would), and whatever
// looks at a texture's pixels (Map, UpdateSubresource) first waits for the queued copies
// that read or write that texture (winapi_d3d_control.h can hold them, for tests). A copy
// of a whole texture into one of the same format and size, as video memory is renamed,
// costs next to nothing: the two share their memory until either is written.
//
// Lifetime: COM reference counting. Every texture holds a reference on its device, and so
// does the immediate context while anyone holds a reference on it, as on Windows: a device
// lives as long as any of its children (winapi_d3d_control.h counts the live objects).
//
// Invalid calls behave as on Windows without the debug layer: methods that return an
// HRESULT fail with E_INVALIDARG, methods that return nothing do nothing at all.
#pragma once

#include "d3d10.h"
#include "d3dcommon.h"
#include "dxgi.h"
#include "winapi/com.h"
#include "winapi/export.h"

#define D3D11_SDK_VERSION 7

enum D3D11_USAGE {
  D3D11_USAGE_DEFAULT = 0,
  D3D11_USAGE_IMMUTABLE = 1,
  D3D11_USAGE_DYNAMIC = 2,
  D3D11_USAGE_STAGING = 3,
};

enum D3D11_BIND_FLAG {
  D3D11_BIND_VERTEX_BUFFER = 0x1,
  D3D11_BIND_INDEX_BUFFER = 0x2,
  D3D11_BIND_CONSTANT_BUFFER = 0x4,
  D3D11_BIND_SHADER_RESOURCE = 0x8,
  D3D11_BIND_STREAM_OUTPUT = 0x10,
  D3D11_BIND_RENDER_TARGET = 0x20,
  D3D11_BIND_DEPTH_STENCIL = 0x40,
  D3D11_BIND_UNORDERED_ACCESS = 0x80,
  D3D11_BIND_DECODER = 0x200,
  D3D11_BIND_VIDEO_ENCODER = 0x400,
};

enum D3D11_CPU_ACCESS_FLAG {
  D3D11_CPU_ACCESS_WRITE = 0x10000,
  D3D11_CPU_ACCESS_READ = 0x20000,
};

enum D3D11_MAP {
  D3D11_MAP_READ = 1,
  D3D11_MAP_WRITE = 2,
  D3D11_MAP_READ_WRITE = 3,
  D3D11_MAP_WRITE_DISCARD = 4,
  D3D11_MAP_WRITE_NO_OVERWRITE = 5,
};

enum D3D11_MAP_FLAG {
  D3D11_MAP_FLAG_DO_NOT_WAIT = 0x100000,
};

enum D3D11_RESOURCE_DIMENSION {
  D3D11_RESOURCE_DIMENSION_UNKNOWN = 0,
  D3D11_RESOURCE_DIMENSION_BUFFER = 1,
  D3D11_RESOURCE_DIMENSION_TEXTURE1D = 2,
  D3D11_RESOURCE_DIMENSION_TEXTURE2D = 3,
  D3D11_RESOURCE_DIMENSION_TEXTURE3D = 4,
};

enum D3D11_CREATE_DEVICE_FLAG {
  D3D11_CREATE_DEVICE_SINGLETHREADED = 0x1,
  D3D11_CREATE_DEVICE_DEBUG = 0x2,
  D3D11_CREATE_DEVICE_BGRA_SUPPORT = 0x20,
  D3D11_CREATE_DEVICE_VIDEO_SUPPORT = 0x800,
};

struct D3D11_TEXTURE2D_DESC {
  UINT Width;
  UINT Height;
  UINT MipLevels;
  UINT ArraySize;
  DXGI_FORMAT Format;
  DXGI_SAMPLE_DESC SampleDesc;
  D3D11_USAGE Usage;
  UINT BindFlags;
  UINT CPUAccessFlags;
  UINT MiscFlags;
};

struct D3D11_BOX {
  UINT left;
  UINT top;
  UINT front;
  UINT right;
  UINT bottom;
  UINT back;
};

struct D3D11_SUBRESOURCE_DATA {
  const void* pSysMem;
  UINT SysMemPitch;
  UINT SysMemSlicePitch;
};

struct D3D11_MAPPED_SUBRESOURCE {
  void* pData;
  UINT RowPitch;
  UINT DepthPitch;
};

struct ID3D11Device;

struct ID3D11DeviceChild : IUnknown {
  // Adds a reference to the device for the caller.
  virtual void STDMETHODCALLTYPE GetDevice(ID3D11Device** ppDevice) = 0;

 protected:
  ~ID3D11DeviceChild() = default;
};

struct ID3D11Resource : ID3D11DeviceChild {
  virtual void STDMETHODCALLTYPE GetType(D3D11_RESOURCE_DIMENSION* pResourceDimension) = 0;

 protected:
  ~ID3D11Resource() = default;
};

// One 2D texture of one subresource (index 0). NV12 and P010 memory as Direct3D 11 maps it:
// Height rows of luma at RowPitch bytes each, then, from RowPitch*Height on, Height/2 rows of
// interleaved UV samples at the same RowPitch (P010: 16-bit samples, value in the high 10 bits).
struct ID3D11Texture2D : ID3D11Resource {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_TEXTURE2D_DESC* pDesc) = 0;

 protected:
  ~ID3D11Texture2D() = default;
};

// The immediate context. Every method refuses resources of another device and subresources
// other than 0; all but Unmap refuse textures that are mapped.
struct ID3D11DeviceContext : ID3D11DeviceChild {
  // STAGING textures only, with the CPU access that the map type needs (READ, WRITE,
  // READ_WRITE, or WRITE_DISCARD with write access; NO_OVERWRITE is for dynamic resources,
  // which do not exist here, and so is WRITE_DISCARD on Windows). WRITE_DISCARD: the caller
  // writes every byte, the memory's contents are undefined. A texture that is already
  // mapped: E_INVALIDARG; no memory for a texture whose pixels a copy shares with another:
  // E_OUTOFMEMORY. DepthPitch is the size of the whole subresource, chroma included. Waits
  // for the queued copies from or to the texture; with D3D11_MAP_FLAG_DO_NOT_WAIT it returns
  // DXGI_ERROR_WAS_STILL_DRAWING instead while there are any.
  virtual HRESULT STDMETHODCALLTYPE Map(ID3D11Resource* pResource, UINT Subresource, D3D11_MAP MapType,
                                        UINT MapFlags, D3D11_MAPPED_SUBRESOURCE* pMappedResource) = 0;
  virtual void STDMETHODCALLTYPE Unmap(ID3D11Resource* pResource, UINT Subresource) = 0;
  // Copies the box of the source (null: all of it) to (DstX, DstY) of the destination; both
  // must have the same format. NV12/P010: the box and the position are in luma pixels and
  // must be even; chroma follows at half resolution. A box that is empty or reaches outside
  // the source, a region that reaches outside the destination, or DstZ / box depth other
  // than 0 / [0,1): nothing is copied. Source and destination may be the same texture.
  virtual void STDMETHODCALLTYPE CopySubresourceRegion(ID3D11Resource* pDstResource, UINT DstSubresource,
                                                       UINT DstX, UINT DstY, UINT DstZ,
                                                       ID3D11Resource* pSrcResource, UINT SrcSubresource,
                                                       const D3D11_BOX* pSrcBox) = 0;
  // Two different textures of the same format and size: the whole of one into the other.
  virtual void STDMETHODCALLTYPE CopyResource(ID3D11Resource* pDstResource, ID3D11Resource* pSrcResource) = 0;
  // Writes CPU memory into the box of a DEFAULT or STAGING texture (null box: all of it).
  // The source holds the box's pixels at SrcRowPitch bytes per row (at least one row's
  // bytes); for NV12/P010 its box height luma rows are followed by box height / 2 chroma rows
  // at the same pitch. The box follows the rules of CopySubresourceRegion; SrcDepthPitch is
  // not used for 2D textures.
  virtual void STDMETHODCALLTYPE UpdateSubresource(ID3D11Resource* pDstResource, UINT DstSubresource,
                                                   const D3D11_BOX* pDstBox, const void* pSrcData,
                                                   UINT SrcRowPitch, UINT SrcDepthPitch) = 0;
  // Copies go to the device's engine (or are made) when they are called: nothing waits to be
  // sent.
  virtual void STDMETHODCALLTYPE Flush() = 0;

 protected:
  ~ID3D11DeviceContext() = default;
};

struct ID3D11Device : IUnknown {
  // Formats NV12, P010 (even width and height), R8_UNORM, R16_UNORM, R8G8_UNORM, R16G16_UNORM;
  // width and height 1 to 16384, MipLevels 1, ArraySize 1, one sample. Usage DEFAULT (no CPU
  // access) or STAGING (CPU access READ and/or WRITE, no bind flags). Anything else:
  // E_INVALIDARG. Initial data is laid out as for UpdateSubresource with a null box, at
  // SysMemPitch; without it the texture holds zero bytes. A null ppTexture2D only validates:
  // S_FALSE.
  virtual HRESULT STDMETHODCALLTYPE CreateTexture2D(const D3D11_TEXTURE2D_DESC* pDesc,
                                                    const D3D11_SUBRESOURCE_DATA* pInitialData,
                                                    ID3D11Texture2D** ppTexture2D) = 0;
  // Adds a reference to the immediate context for the caller.
  virtual void STDMETHODCALLTYPE GetImmediateContext(ID3D11DeviceContext** ppImmediateContext) = 0;
  virtual D3D_FEATURE_LEVEL STDMETHODCALLTYPE GetFeatureLevel() = 0;

 protected:
  ~ID3D11Device() = default;
};

extern "C" {
WINAPI_EXPORT extern const IID IID_ID3D11Device;
WINAPI_EXPORT extern const IID IID_ID3D11DeviceChild;
WINAPI_EXPORT extern const IID IID_ID3D11DeviceContext;
WINAPI_EXPORT extern const IID IID_ID3D11Resource;
WINAPI_EXPORT extern const IID IID_ID3D11Texture2D;

// pAdapter must be null, DriverType HARDWARE or WARP, Software null and SDKVersion
// D3D11_SDK_VERSION. The device takes the first of the asked feature levels that it has
// (9_1 to 11_1; no list: 11_0); none of them: E_INVALIDARG. Every out-parameter may be null;
// with neither a device nor a context asked for, the call only validates: S_FALSE.
WINAPI_EXPORT HRESULT WINAPI D3D11CreateDevice(IDXGIAdapter* pAdapter, D3D_DRIVER_TYPE DriverType,
                                               HMODULE Software, UINT Flags,
                                               const D3D_FEATURE_LEVEL* pFeatureLevels, UINT FeatureLevels,
                                               UINT SDKVersion, ID3D11Device** ppDevice,
                                               D3D_FEATURE_LEVEL* pFeatureLevel,
                                               ID3D11DeviceContext** ppImmediateContext);
}
