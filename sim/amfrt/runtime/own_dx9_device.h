// The Direct3D 9 device that a context makes for itself when InitDX9 gets no device.
#pragma once

#include "platform/platform.h"
#include "qdx/ref_ptr.h"

namespace amfrt {

// Empty when Direct3D 9 offers no device.
qdx::ComPtr<IDirect3DDevice9> CreateOwnDx9Device();

}  // namespace amfrt
