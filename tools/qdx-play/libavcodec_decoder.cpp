/*
 * Opens a libavcodec decoder for a described stream and runs it through the send and receive
 * calls, with one packet and one frame object reused throughout. Open sets every option before
 * avcodec_open2, which reads them. Each decoded frame is copied into a Picture as tightly packed
 * planes, so the picture outlives the frame.
 */
#include "libavcodec_decoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace qdxplay {
namespace {

AVCodecID CodecId(VideoCodec codec) {
  // clang-format off
  switch (codec) {
    case VideoCodec::H264: return AV_CODEC_ID_H264;
    case VideoCodec::Hevc: return AV_CODEC_ID_HEVC;
    case VideoCodec::Mpeg2: return AV_CODEC_ID_MPEG2VIDEO;
    case VideoCodec::Av1: return AV_CODEC_ID_AV1;
  }
  // clang-format on
  return AV_CODEC_ID_NONE;
}

// A libavcodec built without libdav1d falls through to its default AV1 decoder.
const AVCodec* FindDecoder(VideoCodec codec) {
  // AV1 through libdav1d, as FFmpeg's own command does on Debian.
  if (codec == VideoCodec::Av1)
    if (const AVCodec* dav1d = avcodec_find_decoder_by_name("libdav1d")) return dav1d;
  return avcodec_find_decoder(CodecId(codec));
}

}  // namespace

std::unique_ptr<LibavcodecDecoder> LibavcodecDecoder::Open(const VideoStreamInfo& info,
                                                           const LibavcodecSettings& settings,
                                                           std::string* error) {
  const AVCodec* codec = FindDecoder(info.codec);
  AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (!context) {
    *error = std::string("libavcodec has no ") + CodecName(info.codec) + " decoder";
    return nullptr;
  }
  if (!info.extradata.empty()) {
    // The codec context frees its extradata itself, so this must come from libavutil's allocator.
    // The zeroed padding is required because bitstream readers may read past the end.
    context->extradata =
        static_cast<uint8_t*>(av_mallocz(info.extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(context->extradata, info.extradata.data(), info.extradata.size());
    context->extradata_size = int(info.extradata.size());
  }
  context->thread_count = settings.threads;
  context->thread_type = FF_THREAD_FRAME;
  if (settings.flavour == LibavcodecFlavour::FfmpegCommand) {
    // Tells the decoder how many pictures to hold back for reordering before it has seen any of
    // them.
    context->has_b_frames = info.reorderDelay;
  } else if (info.codec == VideoCodec::H264) {
    context->strict_std_compliance = FF_COMPLIANCE_STRICT;
  }
  if (avcodec_open2(context, codec, nullptr) < 0) {
    avcodec_free_context(&context);
    *error = std::string("libavcodec cannot open its ") + CodecName(info.codec) + " decoder";
    return nullptr;
  }
  // From here the decoder object owns the context; on the failure path above it is freed by hand.
  return std::unique_ptr<LibavcodecDecoder>(new LibavcodecDecoder(context));
}

LibavcodecDecoder::LibavcodecDecoder(AVCodecContext* context)
    : context_(context), packet_(av_packet_alloc()), frame_(av_frame_alloc()) {}

LibavcodecDecoder::~LibavcodecDecoder() {
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&context_);
}

bool LibavcodecDecoder::Send(const std::vector<uint8_t>& packet, std::string* error) {
  int result;
  if (packet.empty()) {
    // A null packet starts draining: the decoder gives out the pictures it still holds, and a
    // later Send fails with AVERROR_EOF.
    result = avcodec_send_packet(context_, nullptr);
  } else {
    if (av_new_packet(packet_, int(packet.size())) < 0) {
      *error = "out of memory";
      return false;
    }
    std::memcpy(packet_->data, packet.data(), packet.size());
    result = avcodec_send_packet(context_, packet_);
    // The decoder keeps its own reference to data it still needs, so the packet can be emptied for
    // the next call, also after an error.
    av_packet_unref(packet_);
  }
  // A damaged packet is skipped, as players do; only a decoder that takes nothing more fails.
  if (result == AVERROR_EOF || result == AVERROR(EAGAIN)) {
    *error = "libavcodec takes no more input";
    return false;
  }
  return true;
}

bool LibavcodecDecoder::Receive(Picture* picture) {
  // No picture yet, the end of the stream and a decoding error all give false here.
  if (avcodec_receive_frame(context_, frame_) < 0) return false;
  if (picture) PictureFromAVFrame(frame_, picture);
  av_frame_unref(frame_);
  return true;
}

bool PictureFromAVFrame(const AVFrame* frame, Picture* picture) {
  const bool wide = frame->format == AV_PIX_FMT_YUV420P10LE;
  // yuvj420p has the layout of yuv420p and differs only in its value range, which the Picture does
  // not record.
  if (!wide && frame->format != AV_PIX_FMT_YUV420P && frame->format != AV_PIX_FMT_YUVJ420P) return false;
  picture->width = frame->width;
  picture->height = frame->height;
  picture->bitDepth = wide ? 10 : 8;
  picture->bytes.resize(PlanarSize(frame->width, frame->height, picture->bitDepth));
  uint8_t* out = picture->bytes.data();
  for (int plane = 0; plane < 3; ++plane) {
    // Chroma sizes round up: a 5x3 picture has 3x2 chroma planes, so 15 + 6 + 6 = 27 bytes at 8
    // bits and 54 at 10.
    const int width = plane ? (frame->width + 1) / 2 : frame->width;
    const int height = plane ? (frame->height + 1) / 2 : frame->height;
    const size_t rowBytes = size_t(width) * (wide ? 2 : 1);
    // linesize may include padding after the row, so rows are copied one by one and only their
    // visible bytes.
    for (int row = 0; row < height; ++row, out += rowBytes)
      std::memcpy(out, frame->data[plane] + size_t(row) * size_t(frame->linesize[plane]), rowBytes);
  }
  return true;
}

}  // namespace qdxplay
