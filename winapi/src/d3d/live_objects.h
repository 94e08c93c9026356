// Counts of the live software Direct3D objects, read through winapi_d3d_control.h.
#pragma once

#include <cstddef>

#include "qdx/live_object.h"

namespace winapi_d3d {

enum class ObjectKind { kDirect3D9, kDevice9, kSurface9, kDevice11, kTexture11, kCount };

// A member that counts its object as live from construction to destruction.
using LiveObject = qdx::LiveObject<ObjectKind, static_cast<size_t>(ObjectKind::kCount)>;

}  // namespace winapi_d3d
