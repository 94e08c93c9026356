/*
 * Carries a probe through a real libavcodec context held behind the one that callers see. The
 * order is find, create, write extradata into memory from Allocate, open, read pixFmt, close.
 * Opening copies the extradata inward and the pixel format outward, so neither context frees the
 * other's buffer.
 */
#include "probe_context.h"

#include <cerrno>
#include <cstring>

#include "host_pixel_format.h"
#include "libavcodec_binding.h"

namespace vantadec {

// The host's build has FFmpeg's layout, which Debian's libavcodec still shares for these fields.
static_assert(offsetof(AVCodecContext, extradata) == 88 && offsetof(AVCodecContext, extradata_size) == 96 &&
                  offsetof(AVCodecContext, pix_fmt) == 136,
              "libavcodec's fields where the host build has them");

const AVCodec* FindDecoder(int codecId) {
  const LibavcodecBinding& av = Libavcodec();
  return av.complete() ? av.findDecoder(static_cast<AVCodecID>(codecId)) : nullptr;
}

ProbeContext* NewProbeContext(const AVCodec* codec) {
  const LibavcodecBinding& av = Libavcodec();
  if (!av.complete()) return nullptr;
  AVCodecContext* inner = av.allocContext(codec);
  if (!inner) return nullptr;
  auto* context = new ProbeContext{};
  // The new context starts zeroed, and 0 is yuv420p's code, so "no format" has to be set
  // explicitly.
  context->pixFmt = AV_PIX_FMT_NONE;
  context->codec = inner;
  return context;
}

int OpenProbeContext(ProbeContext* context, const AVCodec* codec, AVDictionary** options) {
  const LibavcodecBinding& av = Libavcodec();
  if (!context || !context->codec || !av.complete()) return AVERROR(EINVAL);
  const int size = context->extradataSize;
  if (size < 0 || (size > 0 && !context->extradata)) return AVERROR(EINVAL);

  AVCodecContext* inner = context->codec;
  if (size > 0) {
    // libavcodec frees its context's extradata itself, so it gets a padded copy of its own.
    auto* copy = static_cast<uint8_t*>(av.mallocz(size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!copy) return AVERROR(ENOMEM);
    std::memcpy(copy, context->extradata, size_t(size));
    // Opening again would otherwise leak the earlier copy; on the first open this is null, which
    // av_free accepts.
    av.free(inner->extradata);
    inner->extradata = copy;
    inner->extradata_size = size;
  }
  inner->thread_count = 1;  // a probe decodes no picture and needs no thread pool
  const int result = av.open(inner, codec, options);
  // A failed open leaves pixFmt as it was, -1 on a fresh context.
  if (result == 0) context->pixFmt = HostPixelFormat(inner->pix_fmt);
  return result;
}

int CloseProbeContext(ProbeContext* context) {
  if (!context) return 0;
  // NewProbeContext makes a context only with a complete binding, so these pointers need no check.
  const LibavcodecBinding& av = Libavcodec();
  av.freeContext(&context->codec);
  av.free(context->extradata);
  delete context;
  return 0;
}

void* Allocate(size_t size) {
  const LibavcodecBinding& av = Libavcodec();
  return av.complete() ? av.malloc(size) : nullptr;
}

}  // namespace vantadec
