/*
 * Translates between CallSite values and their textual names through one table indexed by the
 * enum's value. A new call site needs its name at the same position, or both directions give wrong
 * answers.
 */
#include "control/call_site.h"

#include <cstring>

namespace amfrt {
namespace {

// In the order of CallSite.
const char* const kNames[kCallSiteCount] = {
    "AMFInit",
    "AMFQueryVersion",
    "AMFFactory::CreateContext",
    "AMFFactory::CreateComponent",
    "AMFFactory::GetTrace",
    "AMFFactory::GetDebug",
    "AMFContext::Terminate",
    "AMFContext::InitDX9",
    "AMFContext::InitDX11",
    "AMFContext::GetDX9Device",
    "AMFContext::GetDX11Device",
    "AMFContext::AllocBuffer",
    "AMFContext::AllocSurface",
    "AMFComponent::SetProperty",
    "AMFComponent::GetProperty",
    "AMFComponent::Init",
    "AMFComponent::Terminate",
    "AMFComponent::Drain",
    "AMFComponent::Flush",
    "AMFComponent::SubmitInput",
    "AMFComponent::QueryOutput",
    "AMFComponent::GetCaps",
    "AMFComponent::GetContext",
    "AMFCaps::GetAccelerationType",
    "AMFData::QueryInterface",
    "AMFBuffer::SetPts",
    "AMFBuffer::GetNative",
    "AMFSurface::GetPlaneAt",
    "AMFSurface::GetPlane",
    "AMFPlane::GetNative",
    "AMFPlane::GetWidth",
    "AMFPlane::GetHeight",
    "AMFPlane::GetHPitch",
};

}  // namespace

// A value outside the table gives null; a negative one becomes a huge index in the cast and fails
// the same test.
const char* CallSiteName(CallSite site) {
  size_t index = static_cast<size_t>(site);
  return index < kCallSiteCount ? kNames[index] : nullptr;
}

// The match is exact and case-sensitive, including the interface prefix: "AMFComponent::Init" is
// found, "Init" is not. When the result is false, *site is left untouched.
bool FindCallSite(const char* name, CallSite* site) {
  if (!name) return false;
  for (size_t i = 0; i < kCallSiteCount; ++i) {
    if (std::strcmp(kNames[i], name) == 0) {
      *site = static_cast<CallSite>(i);
      return true;
    }
  }
  return false;
}

}  // namespace amfrt
