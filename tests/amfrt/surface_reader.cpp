/*
 * Copies a decoded surface into CPU memory as a planar picture, and gives tests single samples or
 * an MD5 of bytes to compare. ReadSurface takes the picture size from the luma plane and the
 * memory type from the surface, then passes the native resource to the Direct3D 9 or 11 reader.
 * Both readers find the chroma rows from the resource's own height and pitch, and build the
 * picture before they release the mapping.
 */
#include "surface_reader.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "qdx/ref_ptr.h"

extern "C" {
#include <libavutil/md5.h>
}

namespace amfrt_test {
namespace {

// The planar picture of a resource's NV12 / P010 memory, luma rows then chroma rows, as
// qdx-play turns the frames it reads back into planar ones.
qdxplay::Picture Deinterleave(const uint8_t* luma, const uint8_t* chroma, size_t pitch, int width, int height,
                              bool p010) {
  return qdxplay::PlanarFromSemiPlanar({luma, chroma, pitch, width, height, p010 ? 10 : 8});
}

qdxplay::Picture ReadDx9(IDirect3DSurface9* surface, int width, int height, bool p010) {
  D3DSURFACE_DESC desc{};
  EXPECT_EQ(surface->GetDesc(&desc), D3D_OK);
  D3DLOCKED_RECT locked{};
  if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) {
    ADD_FAILURE() << "LockRect failed";
    return {};
  }
  auto* bits = static_cast<const uint8_t*>(locked.pBits);
  size_t pitch = static_cast<size_t>(locked.Pitch);
  // Chroma starts after the allocated rows, not the visible ones. With a pitch of 2048 and a
  // surface of 1088 rows holding a 1080-row picture, it starts at byte 2048 * 1088 = 2228224;
  // using 1080 would read padding as chroma.
  qdxplay::Picture picture = Deinterleave(bits, bits + pitch * desc.Height, pitch, width, height, p010);
  surface->UnlockRect();
  return picture;
}

qdxplay::Picture ReadDx11(ID3D11Texture2D* texture, int width, int height, bool p010) {
  D3D11_TEXTURE2D_DESC desc{};
  texture->GetDesc(&desc);
  // A staging texture is what the CPU can map for reading, and it may have no bind flags. Size,
  // format and array size stay as they were because CopyResource needs matching textures.
  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  qdx::ComPtr<ID3D11Device> device;
  texture->GetDevice(device.ReleaseAndGetAddressOf());
  qdx::ComPtr<ID3D11Texture2D> staging;
  if (device->CreateTexture2D(&desc, nullptr, staging.ReleaseAndGetAddressOf()) != S_OK) {
    ADD_FAILURE() << "no staging texture";
    return {};
  }
  qdx::ComPtr<ID3D11DeviceContext> context;
  device->GetImmediateContext(context.ReleaseAndGetAddressOf());
  context->CopyResource(staging.Get(), texture);
  D3D11_MAPPED_SUBRESOURCE mapped{};
  // Map without flags waits until the GPU has finished the copy. Subresource 0 is the first array
  // slice, so the picture comes from there.
  if (context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped) != S_OK) {
    ADD_FAILURE() << "Map failed";
    return {};
  }
  auto* bytes = static_cast<const uint8_t*>(mapped.pData);
  qdxplay::Picture picture = Deinterleave(bytes, bytes + size_t(mapped.RowPitch) * desc.Height,
                                          mapped.RowPitch, width, height, p010);
  context->Unmap(staging.Get(), 0);
  return picture;
}

}  // namespace

unsigned SampleAt(const qdxplay::Picture& picture, int plane, int x, int y) {
  const int width = picture.width;
  const int height = picture.height;
  int bytesPer = picture.bitDepth == 8 ? 1 : 2;
  // Chroma sizes round up, so a 5x3 picture has 3x2 chroma planes.
  int chromaWidth = (width + 1) / 2;
  int chromaHeight = (height + 1) / 2;
  // The offset counts samples, not bytes. In a 5x3 picture, V at (1, 1) is 15 luma samples + 6 of
  // U + one row of 3 + 1 = 25, which is byte 50 at two bytes per sample.
  size_t offset = plane == 0 ? size_t(y) * width + x
                             : size_t(width) * height + size_t(plane - 1) * chromaWidth * chromaHeight +
                                   size_t(y) * chromaWidth + x;
  const uint8_t* at = &picture.bytes[offset * bytesPer];
  // Two-byte samples are stored low byte first: 0x34, 0x02 reads as 0x0234.
  return bytesPer == 1 ? at[0] : at[0] | unsigned(at[1]) << 8;
}

qdxplay::Picture ReadSurface(amf::AMFSurface* surface) {
  amf::AMFPlane* luma = surface->GetPlane(amf::AMF_PLANE_Y);
  if (!luma) {
    ADD_FAILURE() << "surface without a luma plane";
    return {};
  }
  bool p010 = surface->GetFormat() == amf::AMF_SURFACE_P010;
  int width = luma->GetWidth();
  int height = luma->GetHeight();
  void* native = surface->GetPlaneAt(0)->GetNative();
  // The native pointer is untyped, so the memory type alone decides the cast. Whatever is not DX9
  // is taken as a Direct3D 11 texture.
  if (surface->GetMemoryType() == amf::AMF_MEMORY_DX9)
    return ReadDx9(static_cast<IDirect3DSurface9*>(native), width, height, p010);
  return ReadDx11(static_cast<ID3D11Texture2D*>(native), width, height, p010);
}

std::string Md5Hex(const std::vector<uint8_t>& bytes) {
  uint8_t digest[16];
  av_md5_sum(digest, bytes.data(), static_cast<int>(bytes.size()));
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : digest) {
    // The high half goes first and zeros are kept, so 0x0A becomes "0a" and the text is 32
    // characters long.
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

}  // namespace amfrt_test
