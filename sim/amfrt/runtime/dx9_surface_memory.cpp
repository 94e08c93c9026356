// Surfaces on a Direct3D 9 device: NV12 / P010 off-screen plain surfaces in the default
// pool, written through LockRect.
#include "platform/ref_ptr.h"
#include "runtime/surface_memory.h"

namespace amfrt {
namespace {

D3DFORMAT Dx9Format(amf::AMF_SURFACE_FORMAT format) {
  return format == amf::AMF_SURFACE_P010 ? static_cast<D3DFORMAT>(MAKEFOURCC('P', '0', '1', '0'))
                                         : static_cast<D3DFORMAT>(MAKEFOURCC('N', 'V', '1', '2'));
}

class Dx9SurfaceMemory final : public SurfaceMemory {
 public:
  Dx9SurfaceMemory(qdx::ComPtr<IDirect3DSurface9> surface, UINT height, INT pitch)
      : surface_(std::move(surface)), height_(height), pitch_(pitch) {}

  amf::AMF_MEMORY_TYPE MemoryType() const override { return amf::AMF_MEMORY_DX9; }
  void* Native() const override { return surface_.Get(); }
  amf::amf_int32 Pitch() const override { return pitch_; }

  bool Store(const std::function<void(const MappedPicture&)>& fill) override {
    D3DLOCKED_RECT locked{};
    if (FAILED(surface_->LockRect(&locked, nullptr, 0))) return false;
    auto* bits = static_cast<uint8_t*>(locked.pBits);
    size_t pitch = static_cast<size_t>(locked.Pitch);
    fill(MappedPicture{bits, bits + pitch * height_, pitch});
    surface_->UnlockRect();
    return true;
  }

 private:
  qdx::ComPtr<IDirect3DSurface9> surface_;
  UINT height_;
  INT pitch_;
};

}  // namespace

std::unique_ptr<SurfaceMemory> CreateDx9SurfaceMemory(IDirect3DDevice9* device, amf::AMF_SURFACE_FORMAT format,
                                                      int width, int height) {
  UINT evenWidth = (static_cast<UINT>(width) + 1) & ~1u;
  UINT evenHeight = (static_cast<UINT>(height) + 1) & ~1u;
  qdx::ComPtr<IDirect3DSurface9> surface;
  if (FAILED(device->CreateOffscreenPlainSurface(evenWidth, evenHeight, Dx9Format(format), D3DPOOL_DEFAULT,
                                                 surface.ReleaseAndGetAddressOf(), nullptr)) ||
      !surface) {
    return nullptr;
  }
  // The pitch is the driver's choice; one lock tells it.
  D3DLOCKED_RECT locked{};
  if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return nullptr;
  surface->UnlockRect();
  return std::make_unique<Dx9SurfaceMemory>(std::move(surface), evenHeight, locked.Pitch);
}

}  // namespace amfrt
