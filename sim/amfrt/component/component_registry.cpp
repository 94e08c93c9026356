/*
 * Looks a component identifier up in a fixed table and builds the one decoder class with the codec
 * found there.
 */
#include "component/component_registry.h"

#include <string>

#include "component/decoder_component.h"

namespace amfrt {
namespace {

struct ComponentId {
  const WCHAR* id;
  CodecKind codec;
};

const ComponentId kComponents[] = {
    {AMFVideoDecoderUVD_H264_AVC, CodecKind::H264},         {AMFVideoDecoderHW_H265_HEVC, CodecKind::Hevc},
    {AMFVideoDecoderHW_H265_MAIN10, CodecKind::HevcMain10}, {AMFVideoDecoderHW_AV1, CodecKind::Av1},
    {AMFVideoDecoderUVD_MPEG2, CodecKind::Mpeg2},
};

}  // namespace

amf::AMF_RESULT CreateDecoderComponent(qdx::AMFPtr<Context> context, const WCHAR* id,
                                       amf::AMFComponent** ppComponent) {
  // Makes the comparison below go by characters, not pointers; `id` must be non-null and
  // terminated.
  std::basic_string<WCHAR> wanted(id);
  for (const ComponentId& component : kComponents) {
    // A match returns, so `context` is moved from at most once despite the loop.
    if (wanted == component.id) {
      *ppComponent = HandOut(new DecoderComponent(std::move(context), component.codec));
      return amf::AMF_OK;
    }
  }
  return amf::AMF_NOT_SUPPORTED;
}

}  // namespace amfrt
