// D3D11CreateDevice: the entry point of the software Direct3D 11.
#include <new>

#include "d3d11_device.h"
#include "scripted_faults.h"

namespace {

constexpr D3D_FEATURE_LEVEL kDefaultFeatureLevel = D3D_FEATURE_LEVEL_11_0;

bool HasFeatureLevel(D3D_FEATURE_LEVEL level) {
  switch (level) {
    case D3D_FEATURE_LEVEL_9_1:
    case D3D_FEATURE_LEVEL_9_2:
    case D3D_FEATURE_LEVEL_9_3:
    case D3D_FEATURE_LEVEL_10_0:
    case D3D_FEATURE_LEVEL_10_1:
    case D3D_FEATURE_LEVEL_11_0:
    case D3D_FEATURE_LEVEL_11_1:
      return true;
    default:
      return false;
  }
}

// The first asked level that the device has; false when it has none of them.
bool ChooseFeatureLevel(const D3D_FEATURE_LEVEL* levels, UINT count, D3D_FEATURE_LEVEL* chosen) {
  // A null list or a zero count means the caller has no preference, so the call succeeds with 11_0
  // even though 11_1 is also accepted when asked for.
  if (!levels || count == 0) {
    *chosen = kDefaultFeatureLevel;
    return true;
  }
  // The caller's order decides, not the highest level: {11_0, 11_1} gives 11_0. Levels the switch
  // does not know are skipped, so {12_0, 11_1} gives 11_1.
  for (UINT i = 0; i < count; ++i) {
    if (HasFeatureLevel(levels[i])) {
      *chosen = levels[i];
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" WINAPI_EXPORT HRESULT WINAPI D3D11CreateDevice(
    IDXGIAdapter* pAdapter, D3D_DRIVER_TYPE DriverType, HMODULE Software, UINT Flags,
    const D3D_FEATURE_LEVEL* pFeatureLevels, UINT FeatureLevels, UINT SDKVersion, ID3D11Device** ppDevice,
    D3D_FEATURE_LEVEL* pFeatureLevel, ID3D11DeviceContext** ppImmediateContext) {
  HRESULT scripted;
  // A scripted failure returns before the outputs are cleared, so they keep what the caller had in
  // them.
  if (winapi_d3d::TakeScriptedFailure(WINAPI_D3D_CREATE_DEVICE11, &scripted)) return scripted;
  if (ppDevice) *ppDevice = nullptr;
  if (ppImmediateContext) *ppImmediateContext = nullptr;
  const bool driverTypeAllowed = DriverType == D3D_DRIVER_TYPE_HARDWARE || DriverType == D3D_DRIVER_TYPE_WARP;
  if (pAdapter || !driverTypeAllowed || Software || SDKVersion != D3D11_SDK_VERSION) return E_INVALIDARG;
  D3D_FEATURE_LEVEL level;
  if (!ChooseFeatureLevel(pFeatureLevels, FeatureLevels, &level)) return E_INVALIDARG;
  if (pFeatureLevel) *pFeatureLevel = level;
  // With nowhere to put a device or context, the call only checks its arguments; the chosen level
  // has already been reported.
  if (!ppDevice && !ppImmediateContext) return S_FALSE;
  winapi_d3d::Device11* device;
  try {
    device = new winapi_d3d::Device11(level);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // Must come before the Release below: the context's first reference adds one on the device,
  // which otherwise would be deleted there.
  if (ppImmediateContext) device->GetImmediateContext(ppImmediateContext);
  if (ppDevice)
    *ppDevice = device;
  else
    device->Release();  // the context keeps it alive
  return S_OK;
}
