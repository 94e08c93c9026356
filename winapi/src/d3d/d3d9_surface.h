// The software IDirect3DSurface9: an off-screen plain surface in CPU memory.
#pragma once

#include <optional>

#include "../com/com_object.h"
#include "d3d9.h"
#include "live_objects.h"
#include "resource_pixels.h"

namespace winapi_d3d {

class Device9;

// Thread-safe: the lock state and the pixels are only touched under the device's lock (the
// pixels once no queued copy touches them, see ResourcePixels), and everything else is
// fixed at creation.
class Surface9 final : public winapi_com::CountedObject<IDirect3DSurface9> {
 public:
  // Throws std::bad_alloc when the pixels cannot be had.
  Surface9(Device9* device, D3DFORMAT format, D3DPOOL pool, PixelLayout layout, UINT width, UINT height);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** ppDevice) override;
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override;
  HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* pDesc) override;
  HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect() override;

  // For the device's StretchRect.
  bool BelongsTo(const Device9* device) const { return device_.Get() == device; }
  D3DFORMAT format() const { return format_; }
  D3DPOOL pool() const { return pool_; }
  // The region that a RECT argument names (null: the whole surface); empty when the surface
  // does not hold it.
  std::optional<PixelRect> RegionOf(const RECT* rect) const;
  // Only under the device's lock.
  bool IsLocked() const { return locked_; }
  ResourcePixels& pixels() { return pixels_; }

 private:
  const qdx::ComPtr<Device9> device_;
  LiveObject live_{ObjectKind::kSurface9};
  const D3DFORMAT format_;
  const D3DPOOL pool_;
  ResourcePixels pixels_;
  bool locked_ = false;
};

}  // namespace winapi_d3d
