// The estimate of the video memory that decoding the stream needs.
#include "decoder/amf_decoder.h"

namespace {

struct MemoryBand {
  int64_t maxPixels;
  int32_t baseMB;
};

// Picture sizes up to 1280x720, 1920x1080, 2560x1440 and 3840x2160.
const MemoryBand kMemoryBands[] = {
    {921600, 100},
    {2073600, 200},
    {3686400, 400},
    {8294400, 900},
};

constexpr float kHighBitDepthFactor = 1.4f;
constexpr float kHeadroomFactor = 1.2f;

}  // namespace

int32_t CAMFDecoder::GetRequiredMemoryMB() {
  if (!m_pStreamDesc) return -1;
  // The sizes are the host's signed values; their product is taken in 64 bits, where it
  // cannot overflow.
  const int64_t pixels = int64_t(int32_t(m_pStreamDesc->width)) * int64_t(int32_t(m_pStreamDesc->height));
  for (const MemoryBand& band : kMemoryBands) {
    if (pixels > band.maxPixels) continue;
    int32_t megabytes = band.baseMB;
    if (m_surfaceFormat == amf::AMF_SURFACE_P010) megabytes = int32_t(float(megabytes) * kHighBitDepthFactor);
    return int32_t(float(megabytes) * kHeadroomFactor);
  }
  return -1;
}
