// The software ID3D11Texture2D: one subresource in CPU memory.
#pragma once

#include <optional>

#include "../com/com_object.h"
#include "d3d11.h"
#include "live_objects.h"
#include "resource_pixels.h"

namespace winapi_d3d {

class Device11;

// Thread-safe: the map state and the pixels are only touched under the device's lock (the
// pixels once no queued copy touches them, see ResourcePixels), and everything else is
// fixed at creation.
class Texture11 final : public winapi_com::CountedObject<ID3D11Texture2D> {
 public:
  // The description is one that the device accepted. Throws std::bad_alloc when the pixels
  // cannot be had.
  Texture11(Device11* device, const D3D11_TEXTURE2D_DESC& desc, PixelLayout layout);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  void STDMETHODCALLTYPE GetDevice(ID3D11Device** ppDevice) override;
  void STDMETHODCALLTYPE GetType(D3D11_RESOURCE_DIMENSION* pResourceDimension) override;
  void STDMETHODCALLTYPE GetDesc(D3D11_TEXTURE2D_DESC* pDesc) override;

  // For the device and its context.
  bool BelongsTo(const Device11* device) const { return device_.Get() == device; }
  const D3D11_TEXTURE2D_DESC& desc() const { return desc_; }
  // The region that a box argument names (null: the whole texture); empty when the texture
  // does not hold it.
  std::optional<PixelRect> RegionOf(const D3D11_BOX* box) const;
  // Only under the device's lock.
  bool IsMapped() const { return mapped_; }
  void SetMapped(bool mapped) { mapped_ = mapped; }
  ResourcePixels& pixels() { return pixels_; }

 private:
  const qdx::ComPtr<Device11> device_;
  LiveObject live_{ObjectKind::kTexture11};
  const D3D11_TEXTURE2D_DESC desc_;
  ResourcePixels pixels_;
  bool mapped_ = false;
};

}  // namespace winapi_d3d
