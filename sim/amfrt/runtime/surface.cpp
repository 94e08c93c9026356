/*
 * Implements a surface and the two planes embedded in it, which read their native pointer and
 * pitch from the surface's memory object. References taken on a plane count on the surface, so
 * holding either keeps both alive. When the last one goes, the surface is offered to its home and
 * deleted if there is none or it declines.
 */
#include "runtime/surface.h"

#include "control/call_ledger.h"

namespace amfrt {

// HandOut calls Plane::Acquire, which forwards to the owner, so success adds a reference to the
// whole surface.
amf::AMF_RESULT Plane::QueryInterface(const amf::AMFGuid& interfaceId, void** ppInterface) {
  if (!ppInterface) return amf::AMF_INVALID_POINTER;
  if (!IsOneOf(interfaceId, {amf::AMFInterface::IID(), amf::AMFPlane::IID()})) {
    *ppInterface = nullptr;
    return amf::AMF_NO_INTERFACE;
  }
  *ppInterface = static_cast<amf::AMFPlane*>(HandOut(this));
  return amf::AMF_OK;
}

void* Plane::GetNative() {
  if (OnCall(CallSite::PlaneGetNative)) return nullptr;
  return memory_->Native();
}

amf::amf_int32 Plane::GetWidth() {
  // A scripted fault has no separate status to travel in, so its result code comes back as the
  // width.
  if (auto fault = OnCall(CallSite::PlaneGetWidth)) return fault->result;
  return width_;
}

amf::amf_int32 Plane::GetHeight() {
  if (auto fault = OnCall(CallSite::PlaneGetHeight)) return fault->result;
  return height_;
}

amf::amf_int32 Plane::GetHPitch() {
  if (auto fault = OnCall(CallSite::PlaneGetHPitch)) return fault->result;
  return memory_->Pitch();
}

// The planes take a raw pointer from memory_, which must therefore stay declared before them.
// Chroma has half the size in both directions, rounded up: a 5x3 picture gets a 3x2 chroma plane.
Surface::Surface(std::unique_ptr<SurfaceMemory> memory, amf::AMF_SURFACE_FORMAT format, amf::amf_int32 width,
                 amf::amf_int32 height, std::shared_ptr<SurfaceHome> home)
    : WithProperties(ObjectKind::Surface),
      memory_(std::move(memory)),
      format_(format),
      width_(width),
      height_(height),
      home_(std::move(home)),
      luma_(this, memory_.get(), amf::AMF_PLANE_Y, width, height),
      chroma_(this, memory_.get(), amf::AMF_PLANE_UV, (width + 1) / 2, (height + 1) / 2) {}

amf::AMF_RESULT Surface::QueryInterface(const amf::AMFGuid& interfaceId, void** ppInterface) {
  if (auto fault = OnCall(CallSite::DataQueryInterface)) return ScriptedResult(*fault, ppInterface);
  if (!ppInterface) return amf::AMF_INVALID_POINTER;
  if (!IsOneOf(interfaceId, {amf::AMFInterface::IID(), amf::AMFPropertyStorage::IID(), amf::AMFData::IID(),
                             amf::AMFSurface::IID()})) {
    *ppInterface = nullptr;
    return amf::AMF_NO_INTERFACE;
  }
  *ppInterface = static_cast<amf::AMFSurface*>(HandOut(this));
  return amf::AMF_OK;
}

// Planes are lent without a reference, so the pointer lasts only as long as the surface; an index
// above 1 gives null.
amf::AMFPlane* Surface::GetPlaneAt(amf::amf_size index) {
  if (OnCall(CallSite::SurfaceGetPlaneAt)) return nullptr;
  if (index == 0) return &luma_;
  if (index == 1) return &chroma_;
  return nullptr;
}

amf::AMFPlane* Surface::GetPlane(amf::AMF_PLANE_TYPE type) {
  if (OnCall(CallSite::SurfaceGetPlane)) return nullptr;
  if (type == amf::AMF_PLANE_Y) return &luma_;
  if (type == amf::AMF_PLANE_UV) return &chroma_;
  return nullptr;
}

void Surface::LastReferenceGone() {
  // The home is asked first; once it has kept the surface, another thread may already hand
  // it out again, so nothing of it may be touched here afterwards.
  if (home_ && home_->TakeBack(this)) return;
  delete this;
}

}  // namespace amfrt
