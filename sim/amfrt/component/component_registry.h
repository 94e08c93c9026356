// The decoder components that the factory makes, by their identifiers.
#pragma once

#include "platform/amf/interfaces.h"
#include "qdx/ref_ptr.h"
#include "runtime/context.h"

namespace amfrt {

// AMF_NOT_SUPPORTED, and no component, for an identifier that names none.
amf::AMF_RESULT CreateDecoderComponent(qdx::AMFPtr<Context> context, const WCHAR* id,
                                       amf::AMFComponent** ppComponent);

}  // namespace amfrt
