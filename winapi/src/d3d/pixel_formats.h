// The formats that the software devices store, and how their pixels sit in memory.
#pragma once

#include <optional>

#include "d3d9types.h"
#include "dxgiformat.h"
#include "pixel_image.h"

namespace winapi_d3d {

// Largest width and height of a surface or texture, as for Direct3D 11 hardware.
constexpr UINT kMaxDimension = 16384;

// Empty for a format that the device does not store.
std::optional<PixelLayout> LayoutOfD3D9Format(D3DFORMAT format);
std::optional<PixelLayout> LayoutOfDxgiFormat(DXGI_FORMAT format);

// Whether a width and height may hold an image of that layout.
bool IsValidSize(const PixelLayout& layout, UINT width, UINT height);

}  // namespace winapi_d3d
