// Devices for the software Direct3D tests, and the check that every test leaves no live
// object behind.
#pragma once

#include <gtest/gtest.h>

#include "picture.h"
#include "platform/platform.h"
#include "qdx/ref_ptr.h"
#include "winapi_d3d_control.h"

namespace d3d_test {

using qdx::ComPtr;

const D3DFORMAT kNv12Format = static_cast<D3DFORMAT>(MAKEFOURCC('N', 'V', '1', '2'));
const D3DFORMAT kP010Format = static_cast<D3DFORMAT>(MAKEFOURCC('P', '0', '1', '0'));

// Releases what the test holds in TearDown, then expects every object to be gone.
class LeakCheckedTest : public ::testing::Test {
 protected:
  void TearDown() override;
  virtual void ReleaseAll() = 0;
};

class D3D9Test : public LeakCheckedTest {
 protected:
  void SetUp() override;
  void ReleaseAll() override;

  ComPtr<IDirect3DDevice9> NewDevice();
  ComPtr<IDirect3DSurface9> NewSurface(UINT width, UINT height, D3DFORMAT format,
                                       D3DPOOL pool = D3DPOOL_DEFAULT);
  void Fill(IDirect3DSurface9* surface, const Picture& picture);
  Picture ReadBack(IDirect3DSurface9* surface);

  ComPtr<IDirect3D9> direct3d_;
  ComPtr<IDirect3DDevice9> device_;
};

// One subresource; DEFAULT textures are bound for decoding, as the decoder's are.
D3D11_TEXTURE2D_DESC Desc(UINT width, UINT height, DXGI_FORMAT format,
                          D3D11_USAGE usage = D3D11_USAGE_DEFAULT, UINT cpuAccess = 0);

class D3D11Test : public LeakCheckedTest {
 protected:
  void SetUp() override;
  void ReleaseAll() override;

  ComPtr<ID3D11Texture2D> NewTexture(const D3D11_TEXTURE2D_DESC& desc);
  // Writes through UpdateSubresource and reads back through a staging copy and Map.
  void Fill(ID3D11Texture2D* texture, const Picture& picture);
  Picture ReadBack(ID3D11Texture2D* texture);

  ComPtr<ID3D11Device> device_;
  ComPtr<ID3D11DeviceContext> context_;
};

// A copy between a source and a destination of possibly different sizes: the pixels
// [left, right) x [top, bottom) of the source to the same size at (x, y).
struct CopyGeometry {
  const char* name;
  UINT sourceWidth, sourceHeight, destinationWidth, destinationHeight;
  UINT left, top, right, bottom;
  UINT x, y;
};
// The plug-in's copies (the overlap of two sizes, at the origin) and others.
extern const CopyGeometry kCopyGeometries[7];

PixelFormat FormatOf(D3DFORMAT format);
PixelFormat FormatOf(DXGI_FORMAT format);

}  // namespace d3d_test
