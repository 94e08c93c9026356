// Reads a delivered frame's pixels back from its native surface, as a host that inspects
// or encodes the frame would: LockRect on a Direct3D 9 surface; on Direct3D 11 a copy into
// a staging texture and Map, under the device's multithread lock since the plug-in's
// worker copies on the same immediate context.
#pragma once

#include <d3d11.h>
#include <d3d9.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qdx::wintest {

// An NV12 or P010 picture: luma rows, then half as many rows of interleaved U and V
// samples, `pitch` bytes apart; 8-bit samples in bytes, P010 ones in 16-bit words.
struct ReadBackPicture {
  int bytesPerSample = 1;
  size_t pitch = 0;
  int lumaRows = 0;
  std::vector<uint8_t> bytes;

  // Plane 0 luma, 1 U, 2 V, at chroma resolution for planes 1 and 2: the stored sample.
  unsigned Sample(int plane, int x, int y) const;
};

// Empty with `*error` set when the surface cannot be read or is of another format. Surfaces
// in NV12 / P010, or in L8 / L16 (Direct3D 9) or R8 / R16 (Direct3D 11) holding the same
// bytes, luma rows then chroma rows, as the runtime stand-in makes them on devices that offer
// no planar textures, such as Wine's.
std::optional<ReadBackPicture> ReadBack(IDirect3DSurface9* surface, std::string* error);
std::optional<ReadBackPicture> ReadBack(ID3D11Texture2D* texture, std::string* error);

}  // namespace qdx::wintest
