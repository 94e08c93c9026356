// AMFFactory of the runtime: one object for the life of the library.
//
// Threading: every method is safe from any thread.
#pragma once

#include "platform/amf/interfaces.h"

namespace amfrt {

// The version that AMFQueryVersion reports; AMFInit serves callers built for 1.x up to it.
constexpr amf::amf_uint64 kRuntimeVersion = amf::MakeFullVersion(1, 4, 30, 0);

amf::AMFFactory& TheFactory();

}  // namespace amfrt
