/*
 * Packs the three planes of a 4:2:0 frame into a single buffer held by the destination frame.
 * CopyFrameSamples checks the layout, allocates only when the destination has no buffer or another
 * layout, then copies samples and time. A run of frames with equal layout thus reuses one
 * allocation.
 */
#include "backend/avcodec/frame_copy.h"

#include <cstdint>
#include <cstring>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/pixfmt.h>
}

namespace amfrt {
namespace {

// From a plane's first sample to its last, with the line padding between its lines.
size_t PlaneBytes(const AVFrame& frame, int plane, int bytesPerSample) {
  const int width = plane == 0 ? frame.width : (frame.width + 1) / 2;
  const int height = plane == 0 ? frame.height : (frame.height + 1) / 2;
  // The last line counts without its padding: 8-bit luma of 176x144 with line size 192 gives 192 *
  // 143 + 176 = 27632.
  return size_t(frame.linesize[plane]) * size_t(height - 1) + size_t(width) * size_t(bytesPerSample);
}

bool SameLayout(const AVFrame& a, const AVFrame& b) {
  return a.width == b.width && a.height == b.height && a.format == b.format &&
         a.linesize[0] == b.linesize[0] && a.linesize[1] == b.linesize[1] && a.linesize[2] == b.linesize[2];
}

}  // namespace

int BytesPerSample(int format) {
  switch (format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
      return 1;
    case AV_PIX_FMT_YUV420P10LE:
      return 2;
    default:
      return 0;
  }
}

bool CopyFrameSamples(const AVFrame& frame, AVFrame* copy) {
  const int bytesPerSample = BytesPerSample(frame.format);
  // Zero heights or negative line sizes would wrap to huge values in PlaneBytes' unsigned
  // arithmetic.
  if (bytesPerSample == 0 || frame.width <= 0 || frame.height <= 0 || frame.linesize[0] <= 0 ||
      frame.linesize[1] <= 0 || frame.linesize[2] <= 0) {
    av_frame_unref(copy);
    return false;
  }
  size_t planeBytes[3];
  for (int plane = 0; plane < 3; ++plane) planeBytes[plane] = PlaneBytes(frame, plane, bytesPerSample);
  if (!copy->buf[0] || !SameLayout(frame, *copy)) {
    av_frame_unref(copy);
    // Planes begin 64 bytes apart at least, at the alignment libavutil gives the buffer.
    constexpr size_t kLine = 64;
    size_t offsets[3];
    size_t total = 0;
    for (int plane = 0; plane < 3; ++plane) {
      offsets[plane] = total;
      // Rounds up to a multiple of 64, so 27632 bytes take 27648 and the next plane starts there.
      total += (planeBytes[plane] + kLine - 1) / kLine * kLine;
    }
    copy->buf[0] = av_buffer_alloc(total);
    if (!copy->buf[0]) return false;
    copy->width = frame.width;
    copy->height = frame.height;
    copy->format = frame.format;
    for (int plane = 0; plane < 3; ++plane) {
      copy->data[plane] = copy->buf[0]->data + offsets[plane];
      copy->linesize[plane] = frame.linesize[plane];
    }
  }
  // One memcpy per plane works only because both frames have equal line sizes.
  for (int plane = 0; plane < 3; ++plane)
    std::memcpy(copy->data[plane], frame.data[plane], planeBytes[plane]);
  copy->pts = frame.pts;
  return true;
}

}  // namespace amfrt
