// The software immediate context of a Direct3D 11 device, which also answers for the
// device's lock (ID3D11Multithread).
#pragma once

#include <atomic>

#include "d3d11.h"
#include "d3d11_4.h"

namespace winapi_d3d {

class Device11;
class Texture11;

// Thread-safe: every method that touches a texture runs under the device's lock.
// Owned by its device. It starts with no reference; while anyone holds one, it holds a
// reference on the device, so the device outlives every use of its context.
class Context11 final : public ID3D11DeviceContext, public ID3D11Multithread {
 public:
  explicit Context11(Device11& device);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  void STDMETHODCALLTYPE GetDevice(ID3D11Device** ppDevice) override;

  HRESULT STDMETHODCALLTYPE Map(ID3D11Resource* pResource, UINT Subresource, D3D11_MAP MapType, UINT MapFlags,
                                D3D11_MAPPED_SUBRESOURCE* pMappedResource) override;
  void STDMETHODCALLTYPE Unmap(ID3D11Resource* pResource, UINT Subresource) override;
  void STDMETHODCALLTYPE CopySubresourceRegion(ID3D11Resource* pDstResource, UINT DstSubresource, UINT DstX,
                                               UINT DstY, UINT DstZ, ID3D11Resource* pSrcResource,
                                               UINT SrcSubresource, const D3D11_BOX* pSrcBox) override;
  void STDMETHODCALLTYPE CopyResource(ID3D11Resource* pDstResource, ID3D11Resource* pSrcResource) override;
  void STDMETHODCALLTYPE UpdateSubresource(ID3D11Resource* pDstResource, UINT DstSubresource,
                                           const D3D11_BOX* pDstBox, const void* pSrcData, UINT SrcRowPitch,
                                           UINT SrcDepthPitch) override;
  void STDMETHODCALLTYPE Flush() override;

  void STDMETHODCALLTYPE Enter() override;
  void STDMETHODCALLTYPE Leave() override;
  BOOL STDMETHODCALLTYPE SetMultithreadProtected(BOOL bMTProtect) override;
  BOOL STDMETHODCALLTYPE GetMultithreadProtected() override;

 private:
  // The texture behind a resource argument, or null when it is not one of this device's
  // or names a subresource other than 0.
  Texture11* OwnTexture(ID3D11Resource* resource, UINT subresource) const;

  Device11& device_;
  std::atomic<ULONG> refs_{0};
};

}  // namespace winapi_d3d
