// Counts of the live software Direct3D objects, read through winapi_d3d_control.h.
#pragma once

namespace winapi_d3d {

enum class ObjectKind { kDirect3D9, kDevice9, kSurface9, kDevice11, kTexture11, kCount };

// A member that counts its object as live from construction to destruction.
class LiveObject {
 public:
  explicit LiveObject(ObjectKind kind);
  ~LiveObject();
  LiveObject(const LiveObject&) = delete;
  LiveObject& operator=(const LiveObject&) = delete;

 private:
  const ObjectKind kind_;
};

}  // namespace winapi_d3d
