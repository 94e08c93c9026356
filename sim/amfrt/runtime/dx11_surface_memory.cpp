// Textures on a Direct3D 11 device, NV12 / P010. A decoder's output texture is written by
// the runtime from the CPU, so it is a staging texture with CPU write access that the
// picture is written into through Map, with no copy on the way; the consumer copies it
// out on the device. Any other surface is a default texture that only the device writes.
// A device that cannot hold textures of those formats gets the same bytes in a
// single-plane texture instead (see TextureLayout).
#include <chrono>
#include <thread>

#include "qdx/d3d11_device_lock.h"
#include "qdx/ref_ptr.h"
#include "runtime/surface_memory.h"

namespace amfrt {
namespace {

DXGI_FORMAT DxgiFormat(amf::AMF_SURFACE_FORMAT format) {
  return format == amf::AMF_SURFACE_P010 ? DXGI_FORMAT_P010 : DXGI_FORMAT_NV12;
}

// What the texture of one surface is made of: its format and its number of rows.
struct TextureLayout {
  DXGI_FORMAT format;
  UINT rows;
};

// Whether the device offers 2D textures of a planar format. Wine's Direct3D 11 makes NV12
// textures but reports no 2D texture support for them, and indeed carries no data through
// their UpdateSubresource, copies or Map; it refuses P010 ones. The software device of the
// Linux build holds both.
bool HoldsPlanarTextures(ID3D11Device* device, DXGI_FORMAT format) {
#ifdef _WIN32
  UINT support = 0;
  return SUCCEEDED(device->CheckFormatSupport(format, &support)) &&
         (support & D3D11_FORMAT_SUPPORT_TEXTURE2D);
#else
  (void)device;
  (void)format;
  return true;
#endif
}

// NV12 / P010 where the device holds them; otherwise R8 / R16 textures with the same bytes:
// the luma rows, then half as many rows of interleaved chroma, each row one pitch long.
TextureLayout ChooseLayout(ID3D11Device* device, amf::AMF_SURFACE_FORMAT format, UINT lumaRows) {
  const DXGI_FORMAT planar = DxgiFormat(format);
  if (HoldsPlanarTextures(device, planar)) return TextureLayout{planar, lumaRows};
  const DXGI_FORMAT plain = format == amf::AMF_SURFACE_P010 ? DXGI_FORMAT_R16_UNORM : DXGI_FORMAT_R8_UNORM;
  return TextureLayout{plain, lumaRows * 3 / 2};
}

class Dx11SurfaceMemory final : public SurfaceMemory {
 public:
  Dx11SurfaceMemory(qdx::ComPtr<ID3D11Device> device, qdx::ComPtr<ID3D11Texture2D> texture, UINT lumaRows,
                    UINT pitch)
      : device_(std::move(device)), texture_(std::move(texture)), lumaRows_(lumaRows), pitch_(pitch) {}

  amf::AMF_MEMORY_TYPE MemoryType() const override { return amf::AMF_MEMORY_DX11; }
  void* Native() const override { return texture_.Get(); }
  amf::amf_int32 Pitch() const override { return static_cast<amf::amf_int32>(pitch_); }

  // Only a texture with CPU write access can be mapped; any other refuses the map. The
  // immediate context is the host's too, so the writer's calls on it hold the device's lock.
  bool Store(const std::function<void(const MappedPicture&)>& fill) override {
    qdx::ComPtr<ID3D11DeviceContext> context;
    device_->GetImmediateContext(context.ReleaseAndGetAddressOf());
    if (!context) return false;
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (!MapForWriting(context.Get(), &mapped)) return false;
    // Mapped memory is the caller's until Unmap: the lock is not needed while it is written.
    auto* luma = static_cast<uint8_t*>(mapped.pData);
    fill(MappedPicture{luma, luma + size_t(mapped.RowPitch) * lumaRows_, mapped.RowPitch, lumaRows_,
                       kWriterDiscards});
    qdx::D3D11DeviceLock lock(device_.Get());
    context->Unmap(texture_.Get(), 0);
    return true;
  }

 private:
  // A surface given back may still be read by a copy the consumer queued on the device.
  // A decoder writing on the device would be ordered behind that copy without stopping
  // anyone; a map that waited for it would hold the device's lock meanwhile and stop the
  // host's and the plug-in's calls on the device too. So the map does not wait: while the
  // copy is under way the writer looks again a little later, with the lock let go.
  bool MapForWriting(ID3D11DeviceContext* context, D3D11_MAPPED_SUBRESOURCE* mapped) const {
    constexpr std::chrono::microseconds kLookAgain(50);
    for (;;) {
      HRESULT hr;
      {
        qdx::D3D11DeviceLock lock(device_.Get());
        hr = context->Map(texture_.Get(), 0, kWriterDiscards ? D3D11_MAP_WRITE_DISCARD : D3D11_MAP_WRITE,
                          D3D11_MAP_FLAG_DO_NOT_WAIT, mapped);
      }
      if (hr != DXGI_ERROR_WAS_STILL_DRAWING) return SUCCEEDED(hr) && mapped->pData;
      std::this_thread::sleep_for(kLookAgain);
    }
  }

  qdx::ComPtr<ID3D11Device> device_;
  qdx::ComPtr<ID3D11Texture2D> texture_;
  UINT lumaRows_;
  UINT pitch_;
};

}  // namespace

std::unique_ptr<SurfaceMemory> CreateDx11SurfaceMemory(ID3D11Device* device, amf::AMF_SURFACE_FORMAT format,
                                                       int width, int height, SurfaceWriter writer) {
  const UINT lumaRows = (static_cast<UINT>(height) + 1) & ~1u;
  const TextureLayout layout = ChooseLayout(device, format, lumaRows);
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = (static_cast<UINT>(width) + 1) & ~1u;
  desc.Height = layout.rows;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = layout.format;
  desc.SampleDesc.Count = 1;
  if (writer == SurfaceWriter::Runtime) {
    desc.Usage = D3D11_USAGE_STAGING;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
  } else {
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  }
  qdx::ComPtr<ID3D11Texture2D> texture;
  if (FAILED(device->CreateTexture2D(&desc, nullptr, texture.ReleaseAndGetAddressOf())) || !texture)
    return nullptr;
  UINT pitch = desc.Width * static_cast<UINT>(BytesPerSample(format));
  return std::make_unique<Dx11SurfaceMemory>(qdx::ComPtr<ID3D11Device>(device), std::move(texture), lumaRows,
                                             pitch);
}

}  // namespace amfrt
