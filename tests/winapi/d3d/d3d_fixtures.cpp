/*
 * Gives each test a fresh device, moves pictures into and out of surfaces and textures, and checks
 * at the end that nothing was leaked. SetUp creates the device, the test body makes its resources
 * through the New functions, and LeakCheckedTest::TearDown then calls ReleaseAll and expects no
 * live objects, so a test must not keep references beyond its body. Pixels travel as a Picture:
 * Fill writes one, ReadBack returns one, and FormatOf selects the layout for both directions.
 */
#include "d3d_fixtures.h"

#include <algorithm>

namespace d3d_test {

// The order matters: the hold on copies is lifted first, then the fixture lets go of its objects,
// and only then are they counted.
void LeakCheckedTest::TearDown() {
  winapi_d3d_hold_copies(FALSE);
  ReleaseAll();
  winapi_d3d_clear_faults();
  EXPECT_EQ(winapi_d3d_live_object_count(), 0u);
}

void D3D9Test::SetUp() {
  // Direct3DCreate9 returns a pointer that already carries a reference, and Adopt takes that one
  // over.
  direct3d_ = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  // NewDevice calls through direct3d_, so a null pointer has to end the setup here.
  ASSERT_TRUE(direct3d_);
  device_ = NewDevice();
  ASSERT_TRUE(device_);
}

void D3D9Test::ReleaseAll() {
  device_.Reset();
  direct3d_.Reset();
}

ComPtr<IDirect3DDevice9> D3D9Test::NewDevice() {
  D3DPRESENT_PARAMETERS params = {};
  params.Windowed = TRUE;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  ComPtr<IDirect3DDevice9> device;
  const HRESULT hr = direct3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                             D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                             &params, device.ReleaseAndGetAddressOf());
  // ASSERT needs a function that returns void, so a failure is only recorded here and the caller
  // gets an empty pointer to check.
  EXPECT_EQ(hr, D3D_OK);
  return device;
}

ComPtr<IDirect3DSurface9> D3D9Test::NewSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool) {
  ComPtr<IDirect3DSurface9> surface;
  EXPECT_EQ(device_->CreateOffscreenPlainSurface(width, height, format, pool,
                                                 surface.ReleaseAndGetAddressOf(), nullptr),
            D3D_OK);
  return surface;
}

// A failed ASSERT leaves only this function; the calling test goes on after recording the failure.
void D3D9Test::Fill(IDirect3DSurface9* surface, const Picture& picture) {
  D3DLOCKED_RECT locked;
  ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
  picture.Write(locked.pBits, locked.Pitch);
  ASSERT_EQ(surface->UnlockRect(), D3D_OK);
}

Picture D3D9Test::ReadBack(IDirect3DSurface9* surface) {
  D3DSURFACE_DESC desc;
  EXPECT_EQ(surface->GetDesc(&desc), D3D_OK);
  D3DLOCKED_RECT locked;
  EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // The pixels are read into the picture before the unlock, because the locked pointer is not to
  // be used after it. The pitch is passed along since rows may be padded.
  Picture picture = Picture::Read(locked.pBits, locked.Pitch, desc.Width, desc.Height, FormatOf(desc.Format));
  EXPECT_EQ(surface->UnlockRect(), D3D_OK);
  return picture;
}

void D3D11Test::SetUp() {
  ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                              device_.ReleaseAndGetAddressOf(), nullptr, context_.ReleaseAndGetAddressOf()),
            S_OK);
}

void D3D11Test::ReleaseAll() {
  context_.Reset();
  device_.Reset();
}

D3D11_TEXTURE2D_DESC Desc(UINT width, UINT height, DXGI_FORMAT format, D3D11_USAGE usage, UINT cpuAccess) {
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = width;
  desc.Height = height;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = format;
  desc.SampleDesc.Count = 1;
  desc.Usage = usage;
  // Staging textures may not have bind flags in Direct3D 11, so only default usage gets one.
  desc.BindFlags = usage == D3D11_USAGE_DEFAULT ? D3D11_BIND_DECODER : 0;
  desc.CPUAccessFlags = cpuAccess;
  return desc;
}

ComPtr<ID3D11Texture2D> D3D11Test::NewTexture(const D3D11_TEXTURE2D_DESC& desc) {
  ComPtr<ID3D11Texture2D> texture;
  EXPECT_EQ(device_->CreateTexture2D(&desc, nullptr, texture.ReleaseAndGetAddressOf()), S_OK);
  return texture;
}

void D3D11Test::Fill(ID3D11Texture2D* texture, const Picture& picture) {
  // A source pitch of its own, wider than a row, so that pitches cannot be confused.
  const size_t pitch = picture.rowBytes() + 24;
  std::vector<uint8_t> memory(pitch * picture.rows());
  picture.Write(memory.data(), pitch);
  // UpdateSubresource takes its copy of the data during the call, so the local buffer may go away
  // afterwards.
  context_->UpdateSubresource(texture, 0, nullptr, memory.data(), static_cast<UINT>(pitch), 0);
}

Picture D3D11Test::ReadBack(ID3D11Texture2D* texture) {
  D3D11_TEXTURE2D_DESC desc;
  texture->GetDesc(&desc);
  // The CPU cannot map a default texture for reading, so the content goes through a staging copy
  // of the same size and format. Map waits until that copy is done.
  ComPtr<ID3D11Texture2D> staging =
      NewTexture(Desc(desc.Width, desc.Height, desc.Format, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ));
  context_->CopyResource(staging.Get(), texture);
  D3D11_MAPPED_SUBRESOURCE mapped;
  EXPECT_EQ(context_->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
  Picture picture =
      Picture::Read(mapped.pData, mapped.RowPitch, desc.Width, desc.Height, FormatOf(desc.Format));
  context_->Unmap(staging.Get(), 0);
  return picture;
}

namespace {

// Copies the area that both pictures share, from corner to corner. A 96x36 source and a 64x54
// destination give 64x36.
CopyGeometry Overlap(const char* name, UINT sourceWidth, UINT sourceHeight, UINT destinationWidth,
                     UINT destinationHeight) {
  // clang-format off
  return {name, sourceWidth, sourceHeight, destinationWidth, destinationHeight, 0, 0,
          std::min(sourceWidth, destinationWidth), std::min(sourceHeight, destinationHeight), 0, 0};
  // clang-format on
}

}  // namespace

// All positions and sizes are even, as 4:2:0 formats require. The far corner case ends exactly at
// the edge: 32 + 32 = 64 and 8 + 32 = 40.
const CopyGeometry kCopyGeometries[7] = {
    Overlap("same_size", 64, 36, 64, 36),
    Overlap("larger_source", 96, 54, 64, 36),
    Overlap("larger_destination", 64, 36, 96, 54),
    Overlap("wider_source_taller_destination", 96, 36, 64, 54),
    {"inner_rectangle_moved", 64, 36, 64, 36, 2, 4, 18, 20, 40, 10},
    {"to_the_far_corner", 32, 32, 64, 40, 0, 0, 32, 32, 32, 8},
    // Large enough to be copied around the caches, at places and widths of no alignment.
    {"large_picture_at_an_odd_place", 1920, 1088, 1920, 1088, 2, 4, 1908, 1084, 6, 2},
};

// Anything but P010 is taken for NV12, so a further format needs a branch of its own.
PixelFormat FormatOf(D3DFORMAT format) { return format == kP010Format ? kP010 : kNv12; }

PixelFormat FormatOf(DXGI_FORMAT format) {
  switch (format) {
    case DXGI_FORMAT_NV12:
      return kNv12;
    case DXGI_FORMAT_P010:
      return kP010;
    case DXGI_FORMAT_R8_UNORM:
      return {1, false};
    case DXGI_FORMAT_R16G16_UNORM:
      return {4, false};
    default:
      return {2, false};
  }
}

}  // namespace d3d_test
