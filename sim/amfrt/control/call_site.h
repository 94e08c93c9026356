// The AMF methods of the runtime that the control can count and script, by the stable names
// that tests use ("AMFComponent::SubmitInput", ...).
#pragma once

#include <cstddef>

namespace amfrt {

enum class CallSite {
  AMFInit,
  AMFQueryVersion,
  FactoryCreateContext,
  FactoryCreateComponent,
  FactoryGetTrace,
  FactoryGetDebug,
  ContextTerminate,
  ContextInitDX9,
  ContextInitDX11,
  ContextGetDX9Device,
  ContextGetDX11Device,
  ContextAllocBuffer,
  ContextAllocSurface,
  ComponentSetProperty,
  ComponentGetProperty,
  ComponentInit,
  ComponentTerminate,
  ComponentDrain,
  ComponentFlush,
  ComponentSubmitInput,
  ComponentQueryOutput,
  ComponentGetCaps,
  ComponentGetContext,
  CapsGetAccelerationType,
  DataQueryInterface,
  BufferSetPts,
  BufferGetNative,
  SurfaceGetPlaneAt,
  SurfaceGetPlane,
  PlaneGetNative,
  PlaneGetWidth,
  PlaneGetHeight,
  PlaneGetHPitch,
  Count
};

constexpr size_t kCallSiteCount = static_cast<size_t>(CallSite::Count);

const char* CallSiteName(CallSite site);
// False when no method has that name.
bool FindCallSite(const char* name, CallSite* site);

}  // namespace amfrt
