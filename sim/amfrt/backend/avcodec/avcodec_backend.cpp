#include "backend/avcodec/avcodec_backend.h"

#include <cstring>

#include "backend/avcodec/avcc_to_annexb.h"
#include "backend/avcodec/frame_copy.h"
#include "backend/avcodec/frame_loans.h"
#include "backend/avcodec/packet_buffers.h"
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

bool SetExtraData(AVCodecContext* context, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return true;
  context->extradata = static_cast<uint8_t*>(av_mallocz(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!context->extradata) return false;
  std::memcpy(context->extradata, bytes.data(), bytes.size());
  context->extradata_size = static_cast<int>(bytes.size());
  return true;
}

// How a decoder is opened for a stream: the same every time, so that a flush can open it anew.
struct DecoderSetup {
  const AVCodec* decoder = nullptr;
  int threads = 1;
  bool strict = false;             // H.264: only what the standard allows
  std::vector<uint8_t> extraData;  // Annex B or the codec's own configuration record
};

std::unique_ptr<AVCodecContext, CodecContextFree> OpenDecoder(const DecoderSetup& setup,
                                                              amf::AMF_RESULT* result) {
  std::unique_ptr<AVCodecContext, CodecContextFree> context(avcodec_alloc_context3(setup.decoder));
  if (!context || !SetExtraData(context.get(), setup.extraData)) {
    *result = amf::AMF_OUT_OF_MEMORY;
    return nullptr;
  }
  context->thread_count = setup.threads;
  context->thread_type = FF_THREAD_FRAME;
  if (setup.strict) context->strict_std_compliance = FF_COMPLIANCE_STRICT;
  if (avcodec_open2(context.get(), setup.decoder, nullptr) < 0) {
    *result = amf::AMF_FAIL;
    return nullptr;
  }
  *result = amf::AMF_OK;
  return context;
}

class AvcodecBackend final : public DecoderBackend {
 public:
  static constexpr int kMaxFailuresInARow = 64;

  AvcodecBackend(DecoderSetup setup, std::unique_ptr<AVCodecContext, CodecContextFree> context,
                 std::unique_ptr<AVPacket, PacketFree> packet, std::unique_ptr<AVFrame, FrameFree> frame)
      : setup_(std::move(setup)),
        context_(std::move(context)),
        packet_(std::move(packet)),
        frame_(std::move(frame)) {}

  bool Send(const uint8_t* data, size_t size, amf::amf_pts pts) override {
    if (size > size_t(INT32_MAX) - AV_INPUT_BUFFER_PADDING_SIZE) return false;
    av_packet_unref(packet_.get());
    if (!packetBuffers_.Fill(packet_.get(), data, size)) return false;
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
      // The layouts a surface can hold: 4:2:0 in 8 bits, or 10 bits in 16-bit words.
      const int bytesPerSample = BytesPerSample(frame_->format);
      if (bytesPerSample == 0) {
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
      view.bitDepth = bytesPerSample == 1 ? 8 : 10;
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

  // The decoder is opened anew, as a hardware decoder starts again from the stream's
  // configuration: libavcodec's own flush keeps what it had parsed (parameter sets, slice
  // and reference state) up to wherever decoding had got when the flush came, which depends
  // on timing, and a damaged stream then decodes differently after the same Reset from run
  // to run. Pictures still lent keep the old decoder's buffers until they come back.
  void Flush() override {
    av_frame_unref(frame_.get());
    loans_.ReturnOlderFrames();
    amf::AMF_RESULT result;
    std::unique_ptr<AVCodecContext, CodecContextFree> fresh = OpenDecoder(setup_, &result);
    if (fresh) {
      context_ = std::move(fresh);
    } else {
      avcodec_flush_buffers(context_.get());  // out of memory: the old one, flushed, goes on
    }
  }

 private:
  const DecoderSetup setup_;
  std::unique_ptr<AVCodecContext, CodecContextFree> context_;
  PacketBuffers packetBuffers_;  // before the packet, which may hold one of its buffers
  std::unique_ptr<AVPacket, PacketFree> packet_;
  std::unique_ptr<AVFrame, FrameFree> frame_;
  FrameLoans loans_;  // the pictures handed out, until libavcodec has their buffers back
};

}  // namespace

amf::AMF_RESULT CreateAvcodecBackend(const BackendConfig& config, std::unique_ptr<DecoderBackend>* backend) {
  DecoderSetup setup;
  setup.decoder = FindDecoder(config.codec);
  if (!setup.decoder) return amf::AMF_NOT_SUPPORTED;
  setup.threads = config.threads;
  setup.extraData = config.extraData;
  if (config.codec == CodecKind::H264) {
    setup.strict = true;
    if (LooksLikeAvcC(setup.extraData)) setup.extraData = AvcCToAnnexB(setup.extraData);
  }
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  if (!packet || !frame) return amf::AMF_OUT_OF_MEMORY;
  amf::AMF_RESULT result;
  std::unique_ptr<AVCodecContext, CodecContextFree> context = OpenDecoder(setup, &result);
  if (!context) return result;
  *backend = std::make_unique<AvcodecBackend>(std::move(setup), std::move(context), std::move(packet),
                                              std::move(frame));
  return amf::AMF_OK;
}

}  // namespace amfrt
