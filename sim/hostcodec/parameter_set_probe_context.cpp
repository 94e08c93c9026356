// The probe without FFmpeg: opening a context reads the sample format from the H.265
// parameter sets of its extradata (hevc_configuration.h).
#include <cstdlib>

#include "hevc_configuration.h"
#include "probe_context.h"
#include "sample_format_codes.h"

// What avcodec_find_decoder hands out: this library's one decoder. Callers only pass its
// address back.
struct AVCodec {
  int id;
};

namespace vantadec {
namespace {

constexpr int kHevcCodecId = 173;
const AVCodec kHevcDecoder{kHevcCodecId};

// FFmpeg's error codes: AVERROR(EINVAL), AVERROR_INVALIDDATA.
constexpr int kInvalidArgument = -22;
constexpr int kInvalidData = -0x41444E49;
constexpr int32_t kNoPixelFormat = -1;

}  // namespace

const AVCodec* FindDecoder(int codecId) { return codecId == kHevcCodecId ? &kHevcDecoder : nullptr; }

ProbeContext* NewProbeContext(const AVCodec*) {
  auto* context = new ProbeContext{};
  context->pixFmt = kNoPixelFormat;
  return context;
}

int OpenProbeContext(ProbeContext* context, const AVCodec* codec, AVDictionary**) {
  if (!context || codec != &kHevcDecoder) return kInvalidArgument;
  const int size = context->extradataSize;
  if (size < 0 || (size > 0 && !context->extradata)) return kInvalidArgument;
  const ConfigurationReading reading = ReadHevcConfiguration(context->extradata, size_t(size));
  if (!reading.wellFormed) return kInvalidData;
  context->pixFmt = reading.format ? HostPixelFormatCode(*reading.format) : kNoPixelFormat;
  return 0;
}

int CloseProbeContext(ProbeContext* context) {
  if (!context) return 0;
  std::free(context->extradata);
  delete context;
  return 0;
}

void* Allocate(size_t size) { return std::malloc(size ? size : 1); }

}  // namespace vantadec
