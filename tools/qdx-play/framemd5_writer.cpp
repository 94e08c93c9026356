// framemd5 through libavformat's framemd5 muxer: the frames go in as rawvideo packets, the
// planar bytes that ffmpeg's rawvideo encoder would make, so header, hashes and layout are
// FFmpeg's own. As ffmpeg does, times are counted in frames from the first picture shown.
#include "frame_writers.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

namespace qdxplay {
namespace {

class Framemd5Writer final : public FrameWriter {
 public:
  Framemd5Writer(std::string path, const FrameTiming& timing) : path_(std::move(path)), timing_(timing) {}
  ~Framemd5Writer() override { Close(); }

  // Creates the output at once, as ffmpeg does, so that a run without frames leaves it empty;
  // the header follows with the first frame, whose size it gives.
  bool Open(std::string* error) {
    const std::string url = path_ == "-" ? "pipe:1" : path_;
    int result = avformat_alloc_output_context2(&muxer_, nullptr, "framemd5", url.c_str());
    if (result >= 0) result = avio_open(&muxer_->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
      *error = "cannot write " + path_ + ": " + AvError(result);
      return false;
    }
    return true;
  }

  bool Write(const Picture& picture, int64_t time, std::string* error) override {
    if (!stream_ && !Start(picture, time, error)) return false;
    AVPacket* packet = av_packet_alloc();
    if (!packet || av_new_packet(packet, int(picture.bytes.size())) < 0) {
      av_packet_free(&packet);
      *error = "out of memory";
      return false;
    }
    std::copy(picture.bytes.begin(), picture.bytes.end(), packet->data);
    const AVRational in{timing_.timeBase.num, timing_.timeBase.den};
    packet->pts = packet->dts = av_rescale_q(time - origin_, in, stream_->time_base);
    packet->duration = std::max<int64_t>(1, av_rescale_q(timing_.frameDuration, in, stream_->time_base));
    packet->stream_index = 0;
    packet->flags |= AV_PKT_FLAG_KEY;
    const int result = av_write_frame(muxer_, packet);
    av_packet_free(&packet);
    if (result < 0) {
      *error = "framemd5: " + AvError(result);
      return false;
    }
    return true;
  }

  bool Finish(std::string* error) override {
    if (!stream_) {  // no frame: an empty output, as ffmpeg leaves it
      Close();
      return true;
    }
    const int result = av_write_trailer(muxer_);
    Close();
    if (result < 0) {
      *error = "framemd5: " + AvError(result);
      return false;
    }
    return true;
  }

 private:
  bool Start(const Picture& first, int64_t time, std::string* error) {
    stream_ = avformat_new_stream(muxer_, nullptr);
    if (!stream_) {
      *error = "out of memory";
      return false;
    }
    AVCodecParameters* parameters = stream_->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_VIDEO;
    parameters->codec_id = AV_CODEC_ID_RAWVIDEO;
    parameters->width = first.width;
    parameters->height = first.height;
    parameters->format = first.bitDepth > 8 ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_YUV420P;
    // The header's "#sar" line prints the stream's aspect.
    stream_->sample_aspect_ratio = parameters->sample_aspect_ratio = {timing_.sampleAspect.num, timing_.sampleAspect.den};
    stream_->time_base = {timing_.frameRate.den, timing_.frameRate.num};
    if (int result = avformat_write_header(muxer_, nullptr); result < 0) {
      *error = "framemd5: " + AvError(result);
      return false;
    }
    origin_ = time;
    return true;
  }

  void Close() {
    if (!muxer_) return;
    avio_closep(&muxer_->pb);
    avformat_free_context(muxer_);
    muxer_ = nullptr;
    stream_ = nullptr;
  }

  std::string path_;
  FrameTiming timing_;
  AVFormatContext* muxer_ = nullptr;
  AVStream* stream_ = nullptr;
  int64_t origin_ = 0;
};

}  // namespace

std::unique_ptr<FrameWriter> MakeFramemd5Writer(const std::string& path, const FrameTiming& timing,
                                                std::string* error) {
  auto writer = std::make_unique<Framemd5Writer>(path, timing);
  if (!writer->Open(error)) return nullptr;
  return writer;
}

}  // namespace qdxplay
