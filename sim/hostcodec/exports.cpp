// The five functions that the plug-in looks up in the host's codec library, under FFmpeg's
// names and with FFmpeg's calling conventions.
#include <cstddef>

#include "probe_context.h"

#ifdef _WIN32
#define VANTADEC_API extern "C" __declspec(dllexport)
#else
#define VANTADEC_API extern "C" __attribute__((visibility("default")))
#endif

VANTADEC_API const AVCodec* avcodec_find_decoder(int codecId) { return vantadec::FindDecoder(codecId); }

VANTADEC_API vantadec::ProbeContext* avcodec_alloc_context3(const AVCodec* codec) {
  return vantadec::NewProbeContext(codec);
}

VANTADEC_API int avcodec_open2(vantadec::ProbeContext* context, const AVCodec* codec,
                               AVDictionary** options) {
  return vantadec::OpenProbeContext(context, codec, options);
}

VANTADEC_API int avcodec_close(vantadec::ProbeContext* context) {
  return vantadec::CloseProbeContext(context);
}

VANTADEC_API void* av_malloc(size_t size) { return vantadec::Allocate(size); }
