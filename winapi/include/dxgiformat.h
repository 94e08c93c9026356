// DXGI pixel formats for the Linux build: the values of the formats that the project's
// software Direct3D 11 device stores (see d3d11.h), numbered as on Windows.
#pragma once

enum DXGI_FORMAT {
  DXGI_FORMAT_UNKNOWN = 0,
  DXGI_FORMAT_R16G16_UNORM = 35,
  DXGI_FORMAT_R8G8_UNORM = 49,
  DXGI_FORMAT_R16_UNORM = 56,
  DXGI_FORMAT_R8_UNORM = 61,
  // 4:2:0 planar: a luma plane, then one plane of interleaved U and V samples at half
  // the width and half the height. 8 bits per sample, or 16 bits with 10 used (high bits).
  DXGI_FORMAT_NV12 = 103,
  DXGI_FORMAT_P010 = 104,
  DXGI_FORMAT_FORCE_UINT = 0x7fffffff,
};
