// The software IDirect3DDevice9.
#pragma once

#include "../com/com_object.h"
#include "copy_engine.h"
#include "d3d9.h"
#include "device_lock.h"
#include "live_objects.h"

namespace winapi_d3d {

// Thread-safe: copies are queued and the lock state of its surfaces changes only under
// lock(); the copies run on engine() (copy_engine.h).
class Device9 final : public winapi_com::CountedObject<IDirect3DDevice9> {
 public:
  explicit Device9(IDirect3D9* direct3d);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** ppD3D9) override;
  HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                        D3DPOOL Pool, IDirect3DSurface9** ppSurface,
                                                        HANDLE* pSharedHandle) override;
  HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                        IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                                        D3DTEXTUREFILTERTYPE Filter) override;

  DeviceLock& lock() { return lock_; }
  CopyEngine& engine() { return engine_; }

 private:
  LiveObject live_{ObjectKind::kDevice9};
  const qdx::ComPtr<IDirect3D9> direct3d_;
  DeviceLock lock_;
  // Last, so that it is the first to go: it finishes its copies before the device ends.
  CopyEngine engine_;
};

}  // namespace winapi_d3d
