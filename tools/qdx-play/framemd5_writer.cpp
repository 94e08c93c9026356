// framemd5 through libavformat's framemd5 muxer: the frames go in as rawvideo packets, the
// planar bytes that ffmpeg's rawvideo encoder would make, so header, hashes and layout are
// FFmpeg's own. As ffmpeg does, times are counted in frames from the first picture shown, and
// times that go back are handled as ffmpeg's variable frame rate output handles them: a frame
// at or after the next free slot is written at its time; one that comes less than 1.6 frames
// before that slot is written in it; one from further back is dropped. The last frame's time
// given again is written again, with that time.
#include "frame_writers.h"

#include <algorithm>
#include <cstdint>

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
    const AVRational in{timing_.timeBase.num, timing_.timeBase.den};
    const int64_t slot = av_rescale_q(time - origin_, in, stream_->time_base);
    const double frames = double(time - origin_) * av_q2d(in) / av_q2d(stream_->time_base);
    if (time != lastTime_ && frames <= double(nextSlot_) - 1.6) {
      av_packet_free(&packet);
      ++dropped_;
      return true;
    }
    std::copy(picture.bytes.begin(), picture.bytes.end(), packet->data);
    // A time given again (the plug-in repeats the last one when it has no other) keeps its slot.
    packet->pts = packet->dts = time == lastTime_ ? lastSlot_ : std::max(nextSlot_, slot);
    lastTime_ = time;
    lastSlot_ = packet->pts;
    nextSlot_ = packet->pts + 1;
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

  uint64_t framesDropped() const override { return dropped_; }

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
    stream_->sample_aspect_ratio =
        parameters->sample_aspect_ratio = {timing_.sampleAspect.num, timing_.sampleAspect.den};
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
  int64_t nextSlot_ = INT64_MIN / 2;  // the first slot after the last frame written, in frames
  int64_t lastSlot_ = 0;
  int64_t lastTime_ = INT64_MIN;  // of the last frame written
  uint64_t dropped_ = 0;
};

}  // namespace

std::unique_ptr<FrameWriter> MakeFramemd5Writer(const std::string& path, const FrameTiming& timing,
                                                std::string* error) {
  auto writer = std::make_unique<Framemd5Writer>(path, timing);
  if (!writer->Open(error)) return nullptr;
  return writer;
}

}  // namespace qdxplay
