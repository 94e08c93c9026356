#include "live_objects.h"

#include <atomic>

#include "winapi_d3d_control.h"

namespace winapi_d3d {
namespace {

std::atomic<unsigned> g_live[static_cast<int>(ObjectKind::kCount)];

unsigned Live(ObjectKind kind) { return g_live[static_cast<int>(kind)].load(); }

}  // namespace

LiveObject::LiveObject(ObjectKind kind) : kind_(kind) { ++g_live[static_cast<int>(kind_)]; }

LiveObject::~LiveObject() { --g_live[static_cast<int>(kind_)]; }

}  // namespace winapi_d3d

using winapi_d3d::Live;
using winapi_d3d::ObjectKind;

extern "C" WINAPI_EXPORT WinapiD3DLiveObjects winapi_d3d_live_objects(void) {
  return {Live(ObjectKind::kDirect3D9), Live(ObjectKind::kDevice9), Live(ObjectKind::kSurface9),
          Live(ObjectKind::kDevice11), Live(ObjectKind::kTexture11)};
}

extern "C" WINAPI_EXPORT unsigned winapi_d3d_live_object_count(void) {
  const WinapiD3DLiveObjects live = winapi_d3d_live_objects();
  return live.direct3d9 + live.devices9 + live.surfaces9 + live.devices11 + live.textures11;
}
