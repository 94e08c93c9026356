/*
 * Translates the format codes of both APIs into one description of memory, against which sizes are
 * then checked.
 */
#include "pixel_formats.h"

namespace winapi_d3d {
namespace {

constexpr PixelLayout kNv12{1, true};
constexpr PixelLayout kP010{2, true};

}  // namespace

std::optional<PixelLayout> LayoutOfD3D9Format(D3DFORMAT format) {
  // The FOURCC codes are not D3DFORMAT enumerators, so the switch runs on the plain number.
  switch (static_cast<DWORD>(format)) {
    case MAKEFOURCC('N', 'V', '1', '2'):
      return kNv12;
    case MAKEFOURCC('P', '0', '1', '0'):
      return kP010;
    default:
      return std::nullopt;
  }
}

std::optional<PixelLayout> LayoutOfDxgiFormat(DXGI_FORMAT format) {
  switch (format) {
    case DXGI_FORMAT_NV12:
      return kNv12;
    case DXGI_FORMAT_P010:
      return kP010;
    case DXGI_FORMAT_R8_UNORM:
      return PixelLayout{1, false};
    case DXGI_FORMAT_R16_UNORM:
    case DXGI_FORMAT_R8G8_UNORM:
      return PixelLayout{2, false};
    case DXGI_FORMAT_R16G16_UNORM:
      return PixelLayout{4, false};
    default:
      return std::nullopt;
  }
}

bool IsValidSize(const PixelLayout& layout, UINT width, UINT height) {
  if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension) return false;
  // Chroma is halved both ways, so NV12 takes 1920x1080 but not 1919x1080, which R8 does take.
  return !layout.chroma420 || (width % 2 == 0 && height % 2 == 0);
}

}  // namespace winapi_d3d
