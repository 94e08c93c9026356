/*
 * Turns a Direct3D surface into a copy in ordinary memory whose samples can be read by plane and
 * position. Each ReadBack derives a Layout from the surface's format and height, maps the pixels,
 * and has CopyRows take them with the pitch the driver reports before unmapping. The result owns
 * its bytes and does not depend on the surface afterwards. Refused formats and failed calls leave
 * through Fail, which sets the text and gives an empty optional.
 */
#include "surface_readback.h"

#include <cstring>

#include "qdx/d3d11_device_lock.h"
#include "qdx/ref_ptr.h"

namespace qdx::wintest {
namespace {

// These FOURCC codes are not enumerators of D3DFORMAT, which is why SurfaceLayout switches on the
// unsigned value.
constexpr unsigned kD3D9Nv12 = MAKEFOURCC('N', 'V', '1', '2');
constexpr unsigned kD3D9P010 = MAKEFOURCC('P', '0', '1', '0');

// How a surface of `rows` rows holds the picture: its sample size and its luma row count.
struct Layout {
  int bytesPerSample;
  int lumaRows;
};

// The height of a planar format counts luma rows only; the chroma rows come on top of it.
Layout PlanarLayout(int bytesPerSample, UINT rows) { return Layout{bytesPerSample, int(rows)}; }
// A single-plane surface holding the luma rows and then half as many chroma rows.
Layout PlainLayout(int bytesPerSample, UINT rows) { return Layout{bytesPerSample, int(rows * 2 / 3)}; }

std::optional<Layout> SurfaceLayout(const D3DSURFACE_DESC& desc) {
  switch (static_cast<unsigned>(desc.Format)) {
    case kD3D9Nv12:
      return PlanarLayout(1, desc.Height);
    case kD3D9P010:
      return PlanarLayout(2, desc.Height);
    case D3DFMT_L8:
      // A height of 1620 here means 1080 luma rows and 540 chroma rows.
      return PlainLayout(1, desc.Height);
    case D3DFMT_L16:
      return PlainLayout(2, desc.Height);
    default:
      return std::nullopt;
  }
}

std::optional<Layout> TextureLayout(const D3D11_TEXTURE2D_DESC& desc) {
  switch (desc.Format) {
    case DXGI_FORMAT_NV12:
      return PlanarLayout(1, desc.Height);
    case DXGI_FORMAT_P010:
      return PlanarLayout(2, desc.Height);
    case DXGI_FORMAT_R8_UNORM:
      return PlainLayout(1, desc.Height);
    case DXGI_FORMAT_R16_UNORM:
      return PlainLayout(2, desc.Height);
    default:
      return std::nullopt;
  }
}

ReadBackPicture CopyRows(const uint8_t* bits, size_t pitch, const Layout& layout) {
  ReadBackPicture picture;
  picture.bytesPerSample = layout.bytesPerSample;
  picture.pitch = pitch;
  picture.lumaRows = layout.lumaRows;
  const size_t rows = size_t(layout.lumaRows) + size_t(layout.lumaRows) / 2;
  picture.bytes.assign(bits, bits + pitch * rows);
  return picture;
}

// Returning nullopt_t lets callers set the text and leave in one statement. `error` must not be
// null.
std::nullopt_t Fail(std::string* error, std::string what) {
  *error = std::move(what);
  return std::nullopt;
}

}  // namespace

// Chroma rows follow the luma rows, and U and V alternate within them. With 1080 luma rows, V at x
// 3, y 2 is row 1082, column 7, which is byte 14 of the row for 16-bit samples, low byte first.
// Coordinates are not checked against the picture.
unsigned ReadBackPicture::Sample(int plane, int x, int y) const {
  const int row = plane == 0 ? y : lumaRows + y;
  const int column = plane == 0 ? x : 2 * x + (plane - 1);
  const uint8_t* at = bytes.data() + size_t(row) * pitch + size_t(column) * size_t(bytesPerSample);
  return bytesPerSample == 1 ? at[0] : unsigned(at[0]) | unsigned(at[1]) << 8;
}

std::optional<ReadBackPicture> ReadBack(IDirect3DSurface9* surface, std::string* error) {
  D3DSURFACE_DESC desc{};
  if (FAILED(surface->GetDesc(&desc))) return Fail(error, "IDirect3DSurface9::GetDesc failed");
  const std::optional<Layout> layout = SurfaceLayout(desc);
  if (!layout) return Fail(error, "surface of D3DFORMAT " + std::to_string(unsigned(desc.Format)));
  D3DLOCKED_RECT locked{};
  if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    return Fail(error, "IDirect3DSurface9::LockRect failed");
  }
  ReadBackPicture picture =
      CopyRows(static_cast<const uint8_t*>(locked.pBits), size_t(locked.Pitch), *layout);
  surface->UnlockRect();
  return picture;
}

std::optional<ReadBackPicture> ReadBack(ID3D11Texture2D* texture, std::string* error) {
  D3D11_TEXTURE2D_DESC desc{};
  texture->GetDesc(&desc);
  const std::optional<Layout> layout = TextureLayout(desc);
  if (!layout) return Fail(error, "texture of DXGI format " + std::to_string(int(desc.Format)));
  qdx::ComPtr<ID3D11Device> device;
  texture->GetDevice(device.ReleaseAndGetAddressOf());
  qdx::ComPtr<ID3D11DeviceContext> context;
  device->GetImmediateContext(context.ReleaseAndGetAddressOf());

  // CopyResource needs the same size and format on both sides, so the description is copied.
  // Staging textures accept no bind flags, hence the reset.
  D3D11_TEXTURE2D_DESC stagingDesc = desc;
  stagingDesc.Usage = D3D11_USAGE_STAGING;
  stagingDesc.BindFlags = 0;
  stagingDesc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  stagingDesc.MiscFlags = 0;
  qdx::ComPtr<ID3D11Texture2D> staging;
  if (FAILED(device->CreateTexture2D(&stagingDesc, nullptr, staging.ReleaseAndGetAddressOf())) || !staging) {
    return Fail(error, "staging texture refused");
  }
  qdx::D3D11DeviceLock lock(device.Get());
  context->CopyResource(staging.Get(), texture);
  D3D11_MAPPED_SUBRESOURCE mapped{};
  // Map waits until the copy is finished. Subresource 0 is the first mip level of the first array
  // slice.
  if (FAILED(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped))) {
    return Fail(error, "ID3D11DeviceContext::Map failed");
  }
  ReadBackPicture picture = CopyRows(static_cast<const uint8_t*>(mapped.pData), mapped.RowPitch, *layout);
  context->Unmap(staging.Get(), 0);
  return picture;
}

}  // namespace qdx::wintest
