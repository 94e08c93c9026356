// Surfaces on a Direct3D 9 device: NV12 / P010 off-screen plain surfaces in the default
// pool, written through LockRect. An adapter that does not offer those formats as textures
// gets the same bytes in a single-plane surface instead (see SurfaceLayout).
#include "qdx/ref_ptr.h"
#include "runtime/surface_memory.h"

namespace amfrt {
namespace {

D3DFORMAT Dx9Format(amf::AMF_SURFACE_FORMAT format) {
  return format == amf::AMF_SURFACE_P010 ? static_cast<D3DFORMAT>(MAKEFOURCC('P', '0', '1', '0'))
                                         : static_cast<D3DFORMAT>(MAKEFOURCC('N', 'V', '1', '2'));
}

// What the surface behind one AMF surface is made of: its format and its number of rows.
struct SurfaceLayout {
  D3DFORMAT format;
  UINT rows;
};

#ifdef _WIN32
// Whether the device's adapter offers a planar format as a texture, so that StretchRect
// copies such surfaces on the GPU. Wine's Direct3D 9 does not: it makes NV12 off-screen
// surfaces, but once one has been locked, a StretchRect into it falls back to a CPU copy
// that cannot do NV12 and is dropped while the call still succeeds; P010 it refuses.
bool OffersPlanarTextures(IDirect3DDevice9* device, D3DFORMAT format) {
  qdx::ComPtr<IDirect3D9> direct3d;
  D3DDEVICE_CREATION_PARAMETERS creation{};
  D3DDISPLAYMODE mode{};
  if (FAILED(device->GetDirect3D(direct3d.ReleaseAndGetAddressOf())) || !direct3d ||
      FAILED(device->GetCreationParameters(&creation)) ||
      FAILED(direct3d->GetAdapterDisplayMode(creation.AdapterOrdinal, &mode))) {
    return false;
  }
  return SUCCEEDED(direct3d->CheckDeviceFormat(creation.AdapterOrdinal, creation.DeviceType, mode.Format, 0,
                                               D3DRTYPE_TEXTURE, format));
}

// NV12 / P010 where the adapter offers them; otherwise L8 / L16 surfaces with the same bytes:
// the luma rows, then half as many rows of interleaved chroma, each row one pitch long.
SurfaceLayout ChooseLayout(IDirect3DDevice9* device, amf::AMF_SURFACE_FORMAT format, UINT lumaRows) {
  const D3DFORMAT planar = Dx9Format(format);
  if (OffersPlanarTextures(device, planar)) return SurfaceLayout{planar, lumaRows};
  return SurfaceLayout{format == amf::AMF_SURFACE_P010 ? D3DFMT_L16 : D3DFMT_L8, lumaRows * 3 / 2};
}
#else
// The software device of the Linux build makes and copies NV12 and P010 surfaces.
SurfaceLayout ChooseLayout(IDirect3DDevice9*, amf::AMF_SURFACE_FORMAT format, UINT lumaRows) {
  return SurfaceLayout{Dx9Format(format), lumaRows};
}
#endif

class Dx9SurfaceMemory final : public SurfaceMemory {
 public:
  Dx9SurfaceMemory(qdx::ComPtr<IDirect3DSurface9> surface, UINT height, INT pitch)
      : surface_(std::move(surface)), height_(height), pitch_(pitch) {}

  amf::AMF_MEMORY_TYPE MemoryType() const override { return amf::AMF_MEMORY_DX9; }
  void* Native() const override { return surface_.Get(); }
  amf::amf_int32 Pitch() const override { return pitch_; }

  bool Store(const std::function<void(const MappedPicture&)>& fill) override {
    D3DLOCKED_RECT locked{};
    if (FAILED(surface_->LockRect(&locked, nullptr, kWriterDiscards ? D3DLOCK_DISCARD : 0))) return false;
    auto* bits = static_cast<uint8_t*>(locked.pBits);
    size_t pitch = static_cast<size_t>(locked.Pitch);
    fill(MappedPicture{bits, bits + pitch * height_, pitch, height_, kWriterDiscards});
    surface_->UnlockRect();
    return true;
  }

 private:
  qdx::ComPtr<IDirect3DSurface9> surface_;
  UINT height_;
  INT pitch_;
};

}  // namespace

std::unique_ptr<SurfaceMemory> CreateDx9SurfaceMemory(IDirect3DDevice9* device,
                                                      amf::AMF_SURFACE_FORMAT format, int width, int height) {
  UINT evenWidth = (static_cast<UINT>(width) + 1) & ~1u;
  UINT evenHeight = (static_cast<UINT>(height) + 1) & ~1u;
  const SurfaceLayout layout = ChooseLayout(device, format, evenHeight);
  qdx::ComPtr<IDirect3DSurface9> surface;
  if (FAILED(device->CreateOffscreenPlainSurface(evenWidth, layout.rows, layout.format, D3DPOOL_DEFAULT,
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
