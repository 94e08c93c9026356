/*
 * Reports how many Direct3D objects are live, by kind or as a total summed from that same report.
 */
#include "live_objects.h"

#include "winapi_d3d_control.h"

namespace {

using winapi_d3d::ObjectKind;

unsigned Live(ObjectKind kind) { return static_cast<unsigned>(winapi_d3d::LiveObject::Count(kind)); }

}  // namespace

extern "C" WINAPI_EXPORT WinapiD3DLiveObjects winapi_d3d_live_objects(void) {
  // The values are positional, so their order must follow the fields of WinapiD3DLiveObjects.
  return {Live(ObjectKind::kDirect3D9), Live(ObjectKind::kDevice9), Live(ObjectKind::kSurface9),
          Live(ObjectKind::kDevice11), Live(ObjectKind::kTexture11)};
}

extern "C" WINAPI_EXPORT unsigned winapi_d3d_live_object_count(void) {
  const WinapiD3DLiveObjects live = winapi_d3d_live_objects();
  return live.direct3d9 + live.devices9 + live.surfaces9 + live.devices11 + live.textures11;
}
