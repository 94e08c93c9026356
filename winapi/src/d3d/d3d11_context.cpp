#include "d3d11_context.h"

#include <mutex>

#include "../com/com_object.h"
#include "d3d11_device.h"
#include "d3d11_texture.h"
#include "scripted_faults.h"

namespace winapi_d3d {
namespace {

// The CPU access that a map type needs; 0 for the type that only dynamic resources take.
// WRITE_DISCARD, which Direct3D takes on dynamic resources only, is taken here on staging
// textures with write access too: the runtime stand-in writes its decoded pictures that way,
// so that the memory a queued copy shares with the texture need not be kept for it.
UINT CpuAccessNeeded(D3D11_MAP type) {
  switch (type) {
    case D3D11_MAP_READ:
      return D3D11_CPU_ACCESS_READ;
    case D3D11_MAP_WRITE:
    case D3D11_MAP_WRITE_DISCARD:
      return D3D11_CPU_ACCESS_WRITE;
    case D3D11_MAP_READ_WRITE:
      return D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
    default:
      return 0;
  }
}

// Gives the image memory of its own where the map type lets the caller write.
bool PrepareForMapping(PixelImage& image, D3D11_MAP type) {
  switch (type) {
    case D3D11_MAP_READ:
      return true;
    case D3D11_MAP_WRITE_DISCARD:
      return image.PrepareToOverwriteAll();
    default:
      return image.PrepareToWrite();
  }
}

// Only STAGING textures have CPU access, so the access flags also keep DEFAULT ones unmapped.
bool CanMap(const D3D11_TEXTURE2D_DESC& desc, D3D11_MAP type, UINT flags) {
  const UINT needed = CpuAccessNeeded(type);
  return needed != 0 && (desc.CPUAccessFlags & needed) == needed &&
         (flags & ~UINT{D3D11_MAP_FLAG_DO_NOT_WAIT}) == 0;
}

}  // namespace

Context11::Context11(Device11& device) : device_(device) {}

HRESULT Context11::QueryInterface(REFIID riid, void** object) {
  if (riid == IID_IUnknown || riid == IID_ID3D11DeviceChild || riid == IID_ID3D11DeviceContext)
    return winapi_com::AnswerQuery<ID3D11DeviceContext>(this, object);
  // One identifier names both ID3D10Multithread and ID3D11Multithread.
  if (riid == IID_ID3D11Multithread) return winapi_com::AnswerQuery<ID3D11Multithread>(this, object);
  return winapi_com::AnswerQuery<IUnknown>(nullptr, object);
}

ULONG Context11::AddRef() {
  const ULONG count = refs_.fetch_add(1) + 1;
  if (count == 1) device_.AddRef();
  return count;
}

ULONG Context11::Release() {
  const ULONG left = refs_.fetch_sub(1) - 1;
  // The device may go, and this context with it: touch nothing after.
  if (left == 0) device_.Release();
  return left;
}

void Context11::GetDevice(ID3D11Device** ppDevice) {
  if (!ppDevice) return;
  *ppDevice = &device_;
  device_.AddRef();
}

Texture11* Context11::OwnTexture(ID3D11Resource* resource, UINT subresource) const {
  auto* texture = dynamic_cast<Texture11*>(resource);
  if (!texture || !texture->BelongsTo(&device_) || subresource != 0) return nullptr;
  return texture;
}

HRESULT Context11::Map(ID3D11Resource* pResource, UINT Subresource, D3D11_MAP MapType, UINT MapFlags,
                       D3D11_MAPPED_SUBRESOURCE* pMappedResource) {
  HRESULT scripted;
  if (TakeScriptedFailure(WINAPI_D3D_MAP, &scripted)) return scripted;
  if (!pMappedResource) return E_INVALIDARG;
  *pMappedResource = D3D11_MAPPED_SUBRESOURCE{};
  Texture11* texture = OwnTexture(pResource, Subresource);
  if (!texture || !CanMap(texture->desc(), MapType, MapFlags)) return E_INVALIDARG;
  std::unique_lock<DeviceLock> guard(device_.lock());
  if (texture->IsMapped()) return E_INVALIDARG;
  ResourcePixels& pixels = texture->pixels();
  if ((MapFlags & D3D11_MAP_FLAG_DO_NOT_WAIT) && !pixels.IsIdle()) return DXGI_ERROR_WAS_STILL_DRAWING;
  pixels.AwaitIdle(guard);
  if (texture->IsMapped()) return E_INVALIDARG;  // mapped on another thread meanwhile
  PixelImage& image = pixels.image();
  if (!PrepareForMapping(image, MapType)) return E_OUTOFMEMORY;
  texture->SetMapped(true);
  *pMappedResource =
      D3D11_MAPPED_SUBRESOURCE{image.PixelAddress(0, 0), image.pitch(), static_cast<UINT>(image.size())};
  return S_OK;
}

void Context11::Unmap(ID3D11Resource* pResource, UINT Subresource) {
  Texture11* texture = OwnTexture(pResource, Subresource);
  if (!texture) return;
  std::lock_guard<DeviceLock> guard(device_.lock());
  texture->SetMapped(false);
}

void Context11::CopySubresourceRegion(ID3D11Resource* pDstResource, UINT DstSubresource, UINT DstX, UINT DstY,
                                      UINT DstZ, ID3D11Resource* pSrcResource, UINT SrcSubresource,
                                      const D3D11_BOX* pSrcBox) {
  Texture11* destination = OwnTexture(pDstResource, DstSubresource);
  Texture11* source = OwnTexture(pSrcResource, SrcSubresource);
  if (!destination || !source || DstZ != 0 || destination->desc().Format != source->desc().Format) return;
  const std::optional<PixelRect> from = source->RegionOf(pSrcBox);
  if (!from) return;
  const std::optional<PixelRect> to = PixelRect::At(DstX, DstY, from->Width(), from->Height());
  if (!to || !destination->pixels().shape().HoldsRegion(*to)) return;
  std::lock_guard<DeviceLock> guard(device_.lock());
  if (destination->IsMapped() || source->IsMapped()) return;
  destination->pixels().QueueCopyFrom(source->pixels(), *from, DstX, DstY);
}

void Context11::CopyResource(ID3D11Resource* pDstResource, ID3D11Resource* pSrcResource) {
  Texture11* destination = OwnTexture(pDstResource, 0);
  Texture11* source = OwnTexture(pSrcResource, 0);
  if (!destination || !source || destination == source) return;
  const D3D11_TEXTURE2D_DESC& to = destination->desc();
  const D3D11_TEXTURE2D_DESC& from = source->desc();
  if (to.Format != from.Format || to.Width != from.Width || to.Height != from.Height) return;
  std::lock_guard<DeviceLock> guard(device_.lock());
  if (destination->IsMapped() || source->IsMapped()) return;
  destination->pixels().QueueCopyFrom(source->pixels(), PixelRect{0, 0, from.Width, from.Height}, 0, 0);
}

void Context11::UpdateSubresource(ID3D11Resource* pDstResource, UINT DstSubresource, const D3D11_BOX* pDstBox,
                                  const void* pSrcData, UINT SrcRowPitch, UINT SrcDepthPitch) {
  Texture11* destination = OwnTexture(pDstResource, DstSubresource);
  if (!destination || !pSrcData) return;
  const std::optional<PixelRect> to = destination->RegionOf(pDstBox);
  ResourcePixels& pixels = destination->pixels();
  if (!to || SrcRowPitch < pixels.shape().RowBytes(to->Width())) return;
  std::unique_lock<DeviceLock> guard(device_.lock());
  pixels.AwaitIdle(guard);
  if (destination->IsMapped()) return;
  pixels.image().Upload(*to, static_cast<const uint8_t*>(pSrcData), SrcRowPitch);
}

// Every copy goes to the device's engine (or is made) when it is called: nothing waits to be
// sent.
void Context11::Flush() {}

void Context11::Enter() { device_.Enter(); }

void Context11::Leave() { device_.Leave(); }

BOOL Context11::SetMultithreadProtected(BOOL bMTProtect) {
  return device_.SetMultithreadProtected(bMTProtect);
}

BOOL Context11::GetMultithreadProtected() { return device_.GetMultithreadProtected(); }

}  // namespace winapi_d3d
