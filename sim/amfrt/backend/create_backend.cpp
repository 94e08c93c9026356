/*
 * Picks the engine by kind at run time, while the build decides whether the libavcodec one is
 * compiled in at all.
 */
#include "backend/backend.h"
#include "backend/model_backend.h"
#ifdef AMFRT_HAVE_AVCODEC
#include "backend/avcodec/avcodec_backend.h"
#endif

namespace amfrt {

amf::AMF_RESULT CreateBackend(AmfrtBackend kind, const BackendConfig& config,
                              std::unique_ptr<DecoderBackend>* backend) {
  switch (kind) {
    case AMFRT_BACKEND_MODEL:
      *backend = std::make_unique<ModelBackend>(config);
      return amf::AMF_OK;
    case AMFRT_BACKEND_AVCODEC:
#ifdef AMFRT_HAVE_AVCODEC
      return CreateAvcodecBackend(config, backend);
#else
      break;
#endif
  }
  // Also answers a `kind` that matches neither case, with `*backend` left untouched.
  return amf::AMF_NOT_SUPPORTED;
}

}  // namespace amfrt
