// The libavcodec backend (Linux): FFmpeg's decoders for H.264, HEVC and MPEG-2, libdav1d
// for AV1, so that pictures are bit-exact with what FFmpeg decodes.
//
// Settings, which a comparison against libavcodec must share: one decoding thread, or
// frame threading with the control's thread count (never slice threading, which changes
// the pictures of damaged H.264 streams); for H.264 FF_COMPLIANCE_STRICT, so that the
// reorder depth follows the stream's level from the first picture on, as a hardware
// decoder's picture buffer does, instead of growing once pictures were already output too
// early (and dropped).
#pragma once

#include <memory>

#include "backend/backend.h"

namespace amfrt {

amf::AMF_RESULT CreateAvcodecBackend(const BackendConfig& config, std::unique_ptr<DecoderBackend>* backend);

}  // namespace amfrt
