/*
 * Implements the texture's queries and turns box arguments into checked pixel regions for the
 * context, while the pixels themselves live in a ResourcePixels tied to the device's copy engine.
 */
#include "d3d11_texture.h"

#include "d3d11_device.h"

namespace winapi_d3d {

Texture11::Texture11(Device11* device, const D3D11_TEXTURE2D_DESC& desc, PixelLayout layout)
    : device_(device), desc_(desc), pixels_(device->engine(), layout, desc.Width, desc.Height) {}

HRESULT Texture11::QueryInterface(REFIID riid, void** object) {
  const bool known = riid == IID_IUnknown || riid == IID_ID3D11DeviceChild || riid == IID_ID3D11Resource ||
                     riid == IID_ID3D11Texture2D;
  return winapi_com::AnswerQuery<ID3D11Texture2D>(known ? this : nullptr, object);
}

void Texture11::GetDevice(ID3D11Device** ppDevice) {
  if (!ppDevice) return;
  *ppDevice = device_.Get();
  // The caller receives a reference of its own and must release it.
  device_->AddRef();
}

void Texture11::GetType(D3D11_RESOURCE_DIMENSION* pResourceDimension) {
  if (pResourceDimension) *pResourceDimension = D3D11_RESOURCE_DIMENSION_TEXTURE2D;
}

void Texture11::GetDesc(D3D11_TEXTURE2D_DESC* pDesc) {
  if (pDesc) *pDesc = desc_;
}

std::optional<PixelRect> Texture11::RegionOf(const D3D11_BOX* box) const {
  const PixelImage& image = pixels_.shape();
  if (!box) return PixelRect{0, 0, image.width(), image.height()};
  // A 2D texture is one slice deep.
  if (box->front != 0 || box->back != 1) return std::nullopt;
  // Right and bottom are exclusive: left 16 and right 48 name 32 columns, 16 to 47. A box reaching
  // outside the texture is refused, not clipped.
  const PixelRect region{box->left, box->top, box->right, box->bottom};
  if (!image.HoldsRegion(region)) return std::nullopt;
  return region;
}

}  // namespace winapi_d3d
