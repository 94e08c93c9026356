// AMFSurface and its two AMFPlanes (luma, then interleaved chroma) over one Direct3D
// resource. A surface with a home (a decoder's output pool) goes back to that home when its
// last reference is released; one without is destroyed.
//
// Threading: reference counting, planes and properties are safe from any thread; the
// pixels are written by the surface's owner while nobody else holds it.
#pragma once

#include <atomic>
#include <memory>

#include "runtime/property_store.h"
#include "runtime/ref_counted.h"
#include "runtime/surface_memory.h"
#include "runtime/unused_methods.h"

namespace amfrt {

class Surface;

// Where a pooled surface goes when its last reference is released.
class SurfaceHome {
 public:
  virtual ~SurfaceHome() = default;
  // True when the home keeps the surface; false when the surface is to be destroyed.
  virtual bool TakeBack(Surface* surface) = 0;
};

// A plane lives inside its surface and shares the surface's reference count.
class Plane final : public UnusedPlaneMethods<amf::AMFPlane> {
 public:
  Plane(amf::AMFSurface* owner, const SurfaceMemory* memory, amf::AMF_PLANE_TYPE type, amf::amf_int32 width,
        amf::amf_int32 height)
      : owner_(owner), memory_(memory), type_(type), width_(width), height_(height) {}

  amf::amf_long Acquire() override { return owner_->Acquire(); }
  amf::amf_long Release() override { return owner_->Release(); }
  amf::AMF_RESULT QueryInterface(const amf::AMFGuid& interfaceId, void** ppInterface) override;
  amf::AMF_PLANE_TYPE GetType() override { return type_; }
  void* GetNative() override;
  amf::amf_int32 GetWidth() override;
  amf::amf_int32 GetHeight() override;
  amf::amf_int32 GetHPitch() override;

 private:
  amf::AMFSurface* owner_;
  const SurfaceMemory* memory_;
  amf::AMF_PLANE_TYPE type_;
  amf::amf_int32 width_;
  amf::amf_int32 height_;
};

class Surface final : public WithProperties<RefCounted<UnusedSurfaceMethods<amf::AMFSurface>>> {
 public:
  Surface(std::unique_ptr<SurfaceMemory> memory, amf::AMF_SURFACE_FORMAT format, amf::amf_int32 width,
          amf::amf_int32 height, std::shared_ptr<SurfaceHome> home);

  amf::AMF_RESULT QueryInterface(const amf::AMFGuid& interfaceId, void** ppInterface) override;
  amf::AMF_MEMORY_TYPE GetMemoryType() override { return memory_->MemoryType(); }
  amf::AMF_DATA_TYPE GetDataType() override { return amf::AMF_DATA_SURFACE; }
  void SetPts(amf::amf_pts pts) override { pts_ = pts; }
  amf::amf_pts GetPts() override { return pts_.load(); }
  amf::AMF_SURFACE_FORMAT GetFormat() override { return format_; }
  amf::amf_size GetPlanesCount() override { return 2; }
  amf::AMFPlane* GetPlaneAt(amf::amf_size index) override;
  amf::AMFPlane* GetPlane(amf::AMF_PLANE_TYPE type) override;

  // For the runtime itself.
  SurfaceMemory& Memory() { return *memory_; }
  amf::amf_int32 Width() const { return width_; }
  amf::amf_int32 Height() const { return height_; }

 private:
  void LastReferenceGone() override;

  std::unique_ptr<SurfaceMemory> memory_;
  amf::AMF_SURFACE_FORMAT format_;
  amf::amf_int32 width_;
  amf::amf_int32 height_;
  std::shared_ptr<SurfaceHome> home_;
  std::atomic<amf::amf_pts> pts_{0};
  Plane luma_;
  Plane chroma_;
};

}  // namespace amfrt
