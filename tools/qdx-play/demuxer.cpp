#include "demuxer.h"

#include <chrono>
#include <cstdio>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

namespace qdxplay {
namespace {

bool CodecFromId(AVCodecID id, VideoCodec* codec) {
  // clang-format off
  switch (id) {
    case AV_CODEC_ID_H264: *codec = VideoCodec::H264; return true;
    case AV_CODEC_ID_HEVC: *codec = VideoCodec::Hevc; return true;
    case AV_CODEC_ID_MPEG2VIDEO: *codec = VideoCodec::Mpeg2; return true;
    case AV_CODEC_ID_AV1: *codec = VideoCodec::Av1; return true;
    default: return false;
  }
  // clang-format on
}

int BitDepth(const AVCodecParameters* parameters) {
  if (const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(parameters->format)))
    return descriptor->comp[0].depth;
  return parameters->bits_per_raw_sample > 8 ? parameters->bits_per_raw_sample : 8;
}

// The raw demuxer for a file name's extension, for elementary streams too damaged for probing.
const AVInputFormat* RawFormatFor(const std::string& path) {
  const size_t dot = path.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
  static const struct {
    const char* extension;
    const char* format;
  } kRaw[] = {{"264", "h264"},  {"h264", "h264"}, {"jsv", "h264"},      {"avc", "h264"}, {"265", "hevc"},
              {"h265", "hevc"}, {"hevc", "hevc"}, {"m2v", "mpegvideo"}, {"obu", "obu"}};
  for (const auto& raw : kRaw)
    if (extension == raw.extension) return av_find_input_format(raw.format);
  return nullptr;
}

std::string Seconds(int64_t milliseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", double(milliseconds) / 1000.0);
  return text;
}

}  // namespace

// Ends libavformat's blocking work (opening, probing, reading) once a moment has passed, until
// it is disarmed. libavformat keeps the callback in the input's I/O context as well, so it lives
// as long as the input.
class ProbeDeadline {
 public:
  explicit ProbeDeadline(int64_t milliseconds)
      : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds)) {}
  AVIOInterruptCB callback() { return {&Passed, this}; }
  bool passed() const { return armed_ && std::chrono::steady_clock::now() >= end_; }
  void Disarm() { armed_ = false; }

 private:
  static int Passed(void* self) { return static_cast<ProbeDeadline*>(self)->passed() ? 1 : 0; }
  std::chrono::steady_clock::time_point end_;
  bool armed_ = true;
};

// Opens `path` with the probing bounds; a format of null lets libavformat probe for one.
static int OpenInput(const std::string& path, const AVInputFormat* format, const ProbeLimits& limits,
                     ProbeDeadline* deadline, AVFormatContext** context) {
  *context = avformat_alloc_context();
  if (!*context) return AVERROR(ENOMEM);
  (*context)->interrupt_callback = deadline->callback();
  (*context)->probesize = limits.bytes;
  (*context)->max_analyze_duration = limits.analyzeMicroseconds;
  return avformat_open_input(context, path.c_str(), format, nullptr);  // frees the context on failure
}

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

const char* CodecName(VideoCodec codec) {
  // clang-format off
  switch (codec) {
    case VideoCodec::H264: return "H.264";
    case VideoCodec::Hevc: return "H.265";
    case VideoCodec::Mpeg2: return "MPEG-2";
    case VideoCodec::Av1: return "AV1";
  }
  // clang-format on
  return "?";
}

std::unique_ptr<Demuxer> Demuxer::Open(const std::string& path, std::string* error,
                                       const ProbeLimits& limits) {
  auto deadlineOwner = std::make_unique<ProbeDeadline>(limits.wallMilliseconds);
  ProbeDeadline& deadline = *deadlineOwner;
  AVFormatContext* format = nullptr;
  int result = OpenInput(path, nullptr, limits, &deadline, &format);
  // Probing wants a stream that decodes; a damaged one is still read as what its name says.
  if (const AVInputFormat* raw = result < 0 && !deadline.passed() ? RawFormatFor(path) : nullptr)
    result = OpenInput(path, raw, limits, &deadline, &format);
  if (result < 0) {
    *error =
        "cannot read " + path + ": " +
        (deadline.passed() ? "no format recognised within " + Seconds(limits.wallMilliseconds) + " of probing"
                           : AvError(result) + " (not a file of a video format that FFmpeg reads)");
    return nullptr;
  }
  // A stream whose parameters cannot be found is still read: its packets go to the decoder as
  // they are, and the picture size stays unknown, as a host that trusts its decoder would do.
  // So is one whose probing ran out of time.
  avformat_find_stream_info(format, nullptr);
  const bool probingCut = deadline.passed();
  deadline.Disarm();  // the packets are read without a deadline

  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  VideoStreamInfo info;
  if (index < 0 || !CodecFromId(format->streams[index]->codecpar->codec_id, &info.codec)) {
    *error = "cannot read " + path + ": no H.264, H.265, MPEG-2 or AV1 video stream" +
             (probingCut ? " found within " + Seconds(limits.wallMilliseconds) + " of probing" : "");
    avformat_close_input(&format);
    return nullptr;
  }
  AVStream* stream = format->streams[index];
  const AVCodecParameters* parameters = stream->codecpar;
  info.width = parameters->width;
  info.height = parameters->height;
  info.bitDepth = BitDepth(parameters);
  info.timeBase = {stream->time_base.num, stream->time_base.den};
  const AVRational rate = av_guess_frame_rate(format, stream, nullptr);
  info.frameRate = rate.num > 0 && rate.den > 0 ? Rational{rate.num, rate.den} : Rational{25, 1};
  info.reorderDelay = parameters->video_delay;
  const AVRational aspect = av_guess_sample_aspect_ratio(format, stream, nullptr);
  info.sampleAspect = aspect.num > 0 ? Rational{aspect.num, aspect.den} : Rational{0, 1};
  info.extradata.assign(parameters->extradata, parameters->extradata + parameters->extradata_size);
  for (unsigned i = 0; i < format->nb_streams; ++i)
    if (int(i) != index) format->streams[i]->discard = AVDISCARD_ALL;
  std::unique_ptr<Demuxer> demuxer(new Demuxer(format, index, std::move(info)));
  demuxer->probingCut_ = probingCut;
  demuxer->deadline_ = std::move(deadlineOwner);
  return demuxer;
}

Demuxer::Demuxer(AVFormatContext* format, int streamIndex, VideoStreamInfo info)
    : format_(format), packet_(av_packet_alloc()), streamIndex_(streamIndex), info_(std::move(info)) {}

Demuxer::~Demuxer() {
  av_packet_free(&packet_);
  avformat_close_input(&format_);
}

bool Demuxer::Next(DemuxedPacket* packet) {
  while (true) {
    const int result = av_read_frame(format_, packet_);
    if (result < 0) {
      readError_ = result != AVERROR_EOF;
      return false;
    }
    const bool ours = packet_->stream_index == streamIndex_ && packet_->size > 0;
    if (ours) {
      packet->data.assign(packet_->data, packet_->data + packet_->size);
      packet->hasPts = packet_->pts != AV_NOPTS_VALUE;
      packet->pts = packet->hasPts ? packet_->pts : 0;
      packet->keyFrame = (packet_->flags & AV_PKT_FLAG_KEY) != 0;
      packet->position = packet_->pos;
    }
    av_packet_unref(packet_);
    if (ours) return true;
  }
}

}  // namespace qdxplay
