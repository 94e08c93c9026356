/*
 * Copies the NV12 or P010 pixels of a delivered frame from its native surface into a planar
 * Picture. Read picks the path by the frame's kind; both paths check format and size, map the
 * memory for reading, describe it as a SemiPlanarView and convert it while the mapping is held.
 * The texture path reuses its staging texture from call to call, while the surface path keeps no
 * state.
 */
#include "frame_reader.h"

#include <cstdio>

namespace qdxplay {
namespace {

constexpr D3DFORMAT kD3D9Nv12 = D3DFORMAT(MAKEFOURCC('N', 'V', '1', '2'));
constexpr D3DFORMAT kD3D9P010 = D3DFORMAT(MAKEFOURCC('P', '0', '1', '0'));

// The mask keeps 32 bits where long has 64 and a negative HRESULT is sign-extended: -2147467259
// gives 0x80004005.
std::string Hex(long value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lx", value & 0xFFFFFFFFL);
  return text;
}

// Keeps the later reads inside the surface. The surface may be larger than the picture: 1920x1080
// on 1920x1088 passes.
bool CheckSize(int width, int height, unsigned surfaceWidth, unsigned surfaceHeight, std::string* error) {
  if (width > 0 && height > 0 && unsigned(width) <= surfaceWidth && unsigned(height) <= surfaceHeight)
    return true;
  *error = "frame of " + std::to_string(width) + "x" + std::to_string(height) + " on a surface of " +
           std::to_string(surfaceWidth) + "x" + std::to_string(surfaceHeight);
  return false;
}

}  // namespace

bool FrameReader::Read(const DecodedFrame& frame, Picture* picture, std::string* error) {
  if (!frame.surface) {
    *error = "frame without a surface";
    return false;
  }
  // The casts are unchecked: kind alone tells which interface the surface pointer has.
  switch (frame.kind) {
    case kFrameKindD3D11Texture:
      return ReadTexture(static_cast<ID3D11Texture2D*>(frame.surface), frame.width, frame.height, picture,
                         error);
    case kFrameKindD3D9Surface:
      return ReadSurface(static_cast<IDirect3DSurface9*>(frame.surface), frame.width, frame.height, picture,
                         error);
    default:
      *error = "frame of unknown kind " + std::to_string(frame.kind);
      return false;
  }
}

bool FrameReader::ReadTexture(ID3D11Texture2D* texture, int width, int height, Picture* picture,
                              std::string* error) {
  D3D11_TEXTURE2D_DESC desc{};
  texture->GetDesc(&desc);
  const int bitDepth = desc.Format == DXGI_FORMAT_NV12 ? 8 : desc.Format == DXGI_FORMAT_P010 ? 10 : 0;
  if (!bitDepth) {
    *error = "texture of DXGI format " + std::to_string(int(desc.Format)) + ", not NV12 or P010";
    return false;
  }
  if (!CheckSize(width, height, desc.Width, desc.Height, error)) return false;

  ID3D11Device* rawDevice = nullptr;
  texture->GetDevice(&rawDevice);
  auto device = qdx::ComPtr<ID3D11Device>::Adopt(rawDevice);
  if (!device) {
    *error = "texture without a device";
    return false;
  }
  if (!staging_ || device.Get() != stagingDevice_ || desc.Width != stagingDesc_.Width ||
      desc.Height != stagingDesc_.Height || desc.Format != stagingDesc_.Format) {
    // Starts from the source's description because CopyResource needs matching size and format on
    // both sides. Direct3D 11 allows a staging texture no bind flags, so those are cleared.
    D3D11_TEXTURE2D_DESC stagingDesc = desc;
    stagingDesc.Usage = D3D11_USAGE_STAGING;
    stagingDesc.BindFlags = 0;
    stagingDesc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    stagingDesc.MiscFlags = 0;
    // Emptied first, so that after a failed creation staging_ is null and the next frame tries
    // again.
    staging_.Reset();
    if (HRESULT hr = device->CreateTexture2D(&stagingDesc, nullptr, staging_.ReleaseAndGetAddressOf());
        hr < 0) {
      *error = "CreateTexture2D of a staging texture failed: " + Hex(hr);
      return false;
    }
    stagingDesc_ = stagingDesc;
    stagingDevice_ = device.Get();
  }

  ID3D11DeviceContext* rawContext = nullptr;
  device->GetImmediateContext(&rawContext);
  auto context = qdx::ComPtr<ID3D11DeviceContext>::Adopt(rawContext);
  context->CopyResource(staging_.Get(), texture);
  D3D11_MAPPED_SUBRESOURCE mapped{};
  // Without the do-not-wait flag, Map blocks until the copy queued above has finished.
  if (HRESULT hr = context->Map(staging_.Get(), 0, D3D11_MAP_READ, 0, &mapped); hr < 0) {
    *error = "Map of the staging texture failed: " + Hex(hr);
    return false;
  }
  const auto* base = static_cast<const uint8_t*>(mapped.pData);
  SemiPlanarView view;
  view.luma = base;
  // Chroma starts after all rows of the surface, not of the picture: with pitch 2048, surface
  // height 1088 and picture height 1080 it lies at 2048 * 1088 = 2228224.
  view.chroma = base + size_t(mapped.RowPitch) * desc.Height;
  view.pitch = mapped.RowPitch;
  view.width = width;
  view.height = height;
  view.bitDepth = bitDepth;
  *picture = PlanarFromSemiPlanar(view);
  // The view's pointers end here, so the conversion has to come before. The texture must also be
  // unmapped before the next frame is copied into it.
  context->Unmap(staging_.Get(), 0);
  return true;
}

bool FrameReader::ReadSurface(IDirect3DSurface9* surface, int width, int height, Picture* picture,
                              std::string* error) {
  D3DSURFACE_DESC desc{};
  if (HRESULT hr = surface->GetDesc(&desc); hr < 0) {
    *error = "IDirect3DSurface9::GetDesc failed: " + Hex(hr);
    return false;
  }
  const int bitDepth = desc.Format == kD3D9Nv12 ? 8 : desc.Format == kD3D9P010 ? 10 : 0;
  if (!bitDepth) {
    *error = "surface of D3DFORMAT " + Hex(long(desc.Format)) + ", not NV12 or P010";
    return false;
  }
  if (!CheckSize(width, height, desc.Width, desc.Height, error)) return false;
  D3DLOCKED_RECT locked{};
  // A null rectangle locks the whole surface, so pBits is the first luma row and chroma follows
  // after desc.Height rows.
  if (HRESULT hr = surface->LockRect(&locked, nullptr, D3DLOCK_READONLY); hr < 0) {
    *error = "IDirect3DSurface9::LockRect failed: " + Hex(hr);
    return false;
  }
  const auto* base = static_cast<const uint8_t*>(locked.pBits);
  SemiPlanarView view;
  view.luma = base;
  view.chroma = base + size_t(locked.Pitch) * desc.Height;
  view.pitch = size_t(locked.Pitch);
  view.width = width;
  view.height = height;
  view.bitDepth = bitDepth;
  *picture = PlanarFromSemiPlanar(view);
  surface->UnlockRect();
  return true;
}

}  // namespace qdxplay
