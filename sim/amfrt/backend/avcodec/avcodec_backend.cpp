#include "backend/avcodec/avcodec_backend.h"

#include <cstring>

#include "backend/avcodec/avcc_to_annexb.h"
#include "backend/avcodec/frame_loans.h"
#include "control/live_objects.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mem.h>
}

namespace amfrt {
namespace {

struct CodecContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

const AVCodec* FindDecoder(CodecKind codec) {
  switch (codec) {
    case CodecKind::H264:
      return avcodec_find_decoder(AV_CODEC_ID_H264);
    case CodecKind::Hevc:
    case CodecKind::HevcMain10:
      return avcodec_find_decoder(AV_CODEC_ID_HEVC);
    case CodecKind::Mpeg2:
      return avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
    case CodecKind::Av1:
      // FFmpeg's own AV1 decoder needs a hardware accelerator; libdav1d is FFmpeg's choice.
      return avcodec_find_decoder_by_name("libdav1d");
  }
  return nullptr;
}

// Bits per sample of the layouts a surface can hold (4:2:0, 8 or 10 bits), else 0.
int BitsOf(int format) {
  switch (format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
      return 8;
    case AV_PIX_FMT_YUV420P10LE:
      return 10;
    default:
      return 0;
  }
}

bool SetExtraData(AVCodecContext* context, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return true;
  context->extradata = static_cast<uint8_t*>(av_mallocz(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!context->extradata) return false;
  std::memcpy(context->extradata, bytes.data(), bytes.size());
  context->extradata_size = static_cast<int>(bytes.size());
  return true;
}

class AvcodecBackend final : public DecoderBackend {
 public:
  static constexpr int kMaxFailuresInARow = 64;

  AvcodecBackend(std::unique_ptr<AVCodecContext, CodecContextFree> context,
                 std::unique_ptr<AVPacket, PacketFree> packet, std::unique_ptr<AVFrame, FrameFree> frame)
      : context_(std::move(context)), packet_(std::move(packet)), frame_(std::move(frame)) {}

  bool Send(const uint8_t* data, size_t size, amf::amf_pts pts) override {
    if (size > size_t(INT32_MAX) - AV_INPUT_BUFFER_PADDING_SIZE) return false;
    av_packet_unref(packet_.get());
    if (av_new_packet(packet_.get(), static_cast<int>(size)) < 0) return false;
    if (size) std::memcpy(packet_->data, data, size);
    packet_->pts = pts;
    loans_.ReturnOlderFrames();
    // Every picture is received after each packet, so the decoder is never too full to
    // take one: any refusal means that the packet cannot be decoded.
    return avcodec_send_packet(context_.get(), packet_.get()) >= 0;
  }

  void SendEnd() override {
    loans_.ReturnOlderFrames();
    avcodec_send_packet(context_.get(), nullptr);
  }

  bool Receive(DecodedPicture* picture) override {
    // A picture that failed to decode is reported once, and the decoder goes on with the
    // next one; a decoder that does nothing but fail is given up on for this call.
    for (int failures = 0; failures < kMaxFailuresInARow;) {
      av_frame_unref(frame_.get());
      loans_.ReturnOlderFrames();
      int result = avcodec_receive_frame(context_.get(), frame_.get());
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return false;
      if (result < 0) {
        CountStat(AMFRT_STAT_INPUT_REJECTED);
        ++failures;
        continue;
      }
      int bits = BitsOf(frame_->format);
      if (bits == 0) {
        CountStat(AMFRT_STAT_PICTURES_UNSUPPORTED);
        continue;
      }
      // The picture takes the frame's buffer references along, so the decoder writes its
      // next pictures elsewhere while this one is stored; no samples are copied.
      std::shared_ptr<const AVFrame> held = loans_.Lend(frame_.get());
      if (!held) {
        CountStat(AMFRT_STAT_PICTURES_DISCARDED);
        continue;
      }
      PictureView& view = picture->view;
      view.width = held->width;
      view.height = held->height;
      view.bitDepth = bits;
      for (int plane = 0; plane < 3; ++plane) {
        view.planes[plane] = held->data[plane];
        view.strides[plane] = held->linesize[plane];
      }
      view.pts = held->pts;
      picture->samples = std::move(held);
      return true;
    }
    return false;
  }

  void Flush() override {
    av_frame_unref(frame_.get());
    loans_.ReturnOlderFrames();
    avcodec_flush_buffers(context_.get());
  }

 private:
  std::unique_ptr<AVCodecContext, CodecContextFree> context_;
  std::unique_ptr<AVPacket, PacketFree> packet_;
  std::unique_ptr<AVFrame, FrameFree> frame_;
  FrameLoans loans_;  // the pictures handed out, until libavcodec has their buffers back
};

}  // namespace

amf::AMF_RESULT CreateAvcodecBackend(const BackendConfig& config, std::unique_ptr<DecoderBackend>* backend) {
  const AVCodec* decoder = FindDecoder(config.codec);
  if (!decoder) return amf::AMF_NOT_SUPPORTED;
  std::unique_ptr<AVCodecContext, CodecContextFree> context(avcodec_alloc_context3(decoder));
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  if (!context || !packet || !frame) return amf::AMF_OUT_OF_MEMORY;

  context->thread_count = config.threads;
  context->thread_type = FF_THREAD_FRAME;
  std::vector<uint8_t> extraData = config.extraData;
  if (config.codec == CodecKind::H264) {
    context->strict_std_compliance = FF_COMPLIANCE_STRICT;
    if (LooksLikeAvcC(extraData)) extraData = AvcCToAnnexB(extraData);
  }
  if (!SetExtraData(context.get(), extraData)) return amf::AMF_OUT_OF_MEMORY;
  if (avcodec_open2(context.get(), decoder, nullptr) < 0) return amf::AMF_FAIL;
  *backend = std::make_unique<AvcodecBackend>(std::move(context), std::move(packet), std::move(frame));
  return amf::AMF_OK;
}

}  // namespace amfrt
