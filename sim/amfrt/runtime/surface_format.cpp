/*
 * Accepts NV12 and P010 only; BytesPerSample gives 1 for anything but P010, unknown formats
 * included.
 */
#include "runtime/surface_memory.h"

namespace amfrt {

bool IsSurfaceFormat(amf::AMF_SURFACE_FORMAT format) {
  return format == amf::AMF_SURFACE_NV12 || format == amf::AMF_SURFACE_P010;
}

int BytesPerSample(amf::AMF_SURFACE_FORMAT format) { return format == amf::AMF_SURFACE_P010 ? 2 : 1; }

}  // namespace amfrt
