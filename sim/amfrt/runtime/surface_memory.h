// The Direct3D resource behind one AMF surface, made on the device of its context: an
// IDirect3DSurface9 off-screen plain surface or an ID3D11Texture2D, in NV12 or P010 (on a
// device without such textures, as under Wine, the same bytes in an L8 / L16 surface or an
// R8 / R16 texture).
// NV12 and P010 need even sizes, so the resource is rounded up to even width and height;
// the surface's planes report the size that was asked for.
//
// Threading: one writer at a time (the surface's owner); Native and Pitch from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/amf/types.h"
#include "platform/platform.h"

namespace amfrt {

// Where a writer puts one picture: `lumaRows` luma rows, then half as many rows of
// interleaved chroma samples, all `pitch` bytes apart.
struct MappedPicture {
  uint8_t* luma;
  uint8_t* chroma;
  size_t pitch;
  size_t lumaRows;
  // The device was told that the writer writes every byte (kWriterDiscards): the memory's
  // contents are undefined, so the writer also writes zeros wherever its picture does not
  // reach, the rows' padding up to the pitch included.
  bool discarded;
};

// Whether writers map surfaces with D3D11_MAP_WRITE_DISCARD / D3DLOCK_DISCARD. The Linux
// build's software device then need not keep what a queued copy shares with the surface
// (it shares the memory of whole copies until one side is written), as a GPU writes a new
// picture without waiting for the copy of the old one. Direct3D on Windows takes those only
// on dynamic resources, which the staging textures written here are not.
#ifdef _WIN32
constexpr bool kWriterDiscards = false;
#else
constexpr bool kWriterDiscards = true;
#endif

class SurfaceMemory {
 public:
  virtual ~SurfaceMemory() = default;
  virtual amf::AMF_MEMORY_TYPE MemoryType() const = 0;
  // The IDirect3DSurface9* or ID3D11Texture2D*, without a reference for the caller.
  virtual void* Native() const = 0;
  // Bytes from one row to the next, in both planes.
  virtual amf::amf_int32 Pitch() const = 0;
  // Lets `fill` write a picture and stores it in the resource; false when Direct3D refused,
  // as for a Direct3D 11 texture that only the device writes.
  virtual bool Store(const std::function<void(const MappedPicture&)>& fill) = 0;
};

// Who fills a surface: the runtime (a decoder's output, written through Store) or the
// device alone (surfaces handed to the application, which copies into them on the device).
enum class SurfaceWriter { Runtime, Device };

bool IsSurfaceFormat(amf::AMF_SURFACE_FORMAT format);
// Bytes per sample: 1 for NV12, 2 for P010.
int BytesPerSample(amf::AMF_SURFACE_FORMAT format);

// Null when Direct3D refuses the resource.
std::unique_ptr<SurfaceMemory> CreateDx9SurfaceMemory(IDirect3DDevice9* device,
                                                      amf::AMF_SURFACE_FORMAT format, int width, int height);
// Direct3D 9 surfaces are lockable whoever fills them; a Direct3D 11 texture is made for
// its writer (see dx11_surface_memory.cpp).
std::unique_ptr<SurfaceMemory> CreateDx11SurfaceMemory(ID3D11Device* device, amf::AMF_SURFACE_FORMAT format,
                                                       int width, int height, SurfaceWriter writer);

}  // namespace amfrt
