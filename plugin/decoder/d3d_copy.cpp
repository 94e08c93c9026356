// The Direct3D 9 and 11 copies of decoded pictures (see d3d_copy.h for the threading).
#include "decoder/d3d_copy.h"

#include <algorithm>

#include "platform/host_services.h"
#include "qdx/d3d11_device_lock.h"
#include "qdx/ref_ptr.h"

namespace {

// The native object of plane 0 as T, or null when the surface has no such plane. The cast is
// unchecked, so T must match the memory type the surface was allocated in.
template <class T>
T* NativeOfPlane0(amf::AMFSurface* surface) {
  amf::AMFPlane* plane = surface->GetPlaneAt(0);
  return plane ? static_cast<T*>(plane->GetNative()) : nullptr;
}

template <class T>
qdx::ComPtr<T> QueryCom(IUnknown* object, REFIID iid) {
  T* result = nullptr;
  if (object) object->QueryInterface(iid, reinterpret_cast<void**>(&result));
  // The reference that a successful QueryInterface adds passes to the returned pointer, which
  // releases it; a null object or a refused interface gives an empty pointer.
  return qdx::ComPtr<T>::Adopt(result);
}

void LogMissingCopyPart() { HostLog(W("GetFrame:[error] copy skipped, a surface or the device is missing")); }

void CopyD3D9(amf::AMFContext* context, amf::AMFSurface* source, amf::AMFSurface* destination) {
  IDirect3DSurface9* src = NativeOfPlane0<IDirect3DSurface9>(source);
  IDirect3DSurface9* dst = NativeOfPlane0<IDirect3DSurface9>(destination);
  auto* device = static_cast<IDirect3DDevice9*>(context->GetDX9Device(amf::AMF_DX9));
  if (!src || !dst || !device) return LogMissingCopyPart();

  D3DSURFACE_DESC srcDesc{};
  D3DSURFACE_DESC dstDesc{};
  src->GetDesc(&srcDesc);
  dst->GetDesc(&dstDesc);
  RECT rect{};
  // One rectangle from the top-left corner serves both sides, so nothing is scaled: a 1920x1088
  // source and a 1920x1080 destination give 1920x1080.
  rect.right = LONG(std::min(srcDesc.Width, dstDesc.Width));
  rect.bottom = LONG(std::min(srcDesc.Height, dstDesc.Height));
  const HRESULT hr = device->StretchRect(src, &rect, dst, &rect, D3DTEXF_POINT);
  if (hr != 0) HostLog(W("GetFrame:[error] StretchRect failed with hr[%x]"), hr);
}

void CopyD3D11(amf::AMFContext* context, amf::AMFSurface* source, amf::AMFSurface* destination) {
  ID3D11Texture2D* src = NativeOfPlane0<ID3D11Texture2D>(source);
  ID3D11Texture2D* dst = NativeOfPlane0<ID3D11Texture2D>(destination);
  auto* device = static_cast<ID3D11Device*>(context->GetDX11Device(amf::AMF_DX11_0));
  if (!src || !dst || !device) return LogMissingCopyPart();

  D3D11_TEXTURE2D_DESC srcDesc{};
  D3D11_TEXTURE2D_DESC dstDesc{};
  src->GetDesc(&srcDesc);
  dst->GetDesc(&dstDesc);
  D3D11_BOX box{};
  box.right = std::min(srcDesc.Width, dstDesc.Width);
  box.bottom = std::min(srcDesc.Height, dstDesc.Height);
  // The box is half-open and a 2D texture is one slice deep, so back has to be 1; at 0 the box
  // would be empty and nothing would be copied.
  box.back = 1;
  if (box.right == 0 || box.bottom == 0)
    HostLog(W("GetFrame:[error] empty region to copy will result in nop"));

  qdx::ComPtr<ID3D11DeviceContext> immediate;
  device->GetImmediateContext(immediate.ReleaseAndGetAddressOf());
  qdx::ComPtr<ID3D11Resource> dstResource = QueryCom<ID3D11Resource>(dst, IID_ID3D11Resource);
  qdx::ComPtr<ID3D11Resource> srcResource = QueryCom<ID3D11Resource>(src, IID_ID3D11Resource);
  if (!immediate || !dstResource || !srcResource) return LogMissingCopyPart();

  // Taken only after the checks have passed and held until return, so the lock covers little more
  // than the copy itself.
  qdx::D3D11DeviceLock lock(device);
  immediate->CopySubresourceRegion(dstResource.Get(), 0, 0, 0, 0, srcResource.Get(), 0, &box);
}

}  // namespace

void CopyDecodedSurface(amf::AMFContext* context, amf::AMF_MEMORY_TYPE memoryType, amf::AMFSurface* source,
                        amf::AMFSurface* destination) {
  // The Direct3D 11 branch takes whatever is not DX9; CreateContext chooses between these two
  // types only.
  if (memoryType == amf::AMF_MEMORY_DX9) {
    CopyD3D9(context, source, destination);
  } else {
    CopyD3D11(context, source, destination);
  }
}
