// The video stream of a file, read with libavformat: raw H.264, H.265, MPEG-2 and AV1
// elementary streams, and MP4, MKV, IVF and MPEG-TS files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVPacket;

namespace qdxplay {

enum class VideoCodec { H264, Hevc, Mpeg2, Av1 };

const char* CodecName(VideoCodec codec);

// The text that libavutil gives for one of FFmpeg's error codes, for messages.
std::string AvError(int code);

struct Rational {
  int num = 0;
  int den = 1;
};

struct VideoStreamInfo {
  VideoCodec codec = VideoCodec::H264;
  int width = 0;  // coded picture size as the container or the stream's headers give it; 0 if unknown
  int height = 0;
  int bitDepth = 8;
  Rational timeBase;               // unit of the packets' times
  Rational frameRate;              // nominal frames per second (25 when the file does not say)
  Rational sampleAspect;           // 0/1 when unknown
  int reorderDelay = 0;            // pictures that the stream holds back for reordering, as probed
  std::vector<uint8_t> extradata;  // the container's codec configuration, as stored
};

// One packet as the container stores it, in decode order.
struct DemuxedPacket {
  std::vector<uint8_t> data;
  int64_t pts = 0;
  bool hasPts = false;  // raw elementary streams carry no times
  bool keyFrame = false;
  int64_t position = -1;  // byte offset of the packet in the file; -1 when unknown
};

// How much of a file is read to find its streams and their parameters before the packets
// are read. A damaged raw stream can keep libavformat's analysis busy for minutes; past
// these bounds the streams are taken as far as they were found.
struct ProbeLimits {
  int64_t bytes = 5 << 20;                // read for probing, at most
  int64_t analyzeMicroseconds = 5000000;  // of the stream's own time, at most
  int64_t wallMilliseconds = 10000;       // spent on probing, at most
};

class ProbeDeadline;

class Demuxer {
 public:
  // Null with a message in `error` when the file cannot be read or has no video stream of a
  // supported codec.
  static std::unique_ptr<Demuxer> Open(const std::string& path, std::string* error,
                                       const ProbeLimits& limits = ProbeLimits{});
  ~Demuxer();
  Demuxer(const Demuxer&) = delete;
  Demuxer& operator=(const Demuxer&) = delete;

  const VideoStreamInfo& info() const { return info_; }
  // The next packet of the video stream; false at the end of the file. A read error after the
  // start ends the stream like the end of the file, as a player would; `readError` tells them apart.
  bool Next(DemuxedPacket* packet);
  bool readError() const { return readError_; }
  // Probing ran out of time: the stream's parameters are those found until then.
  bool probingCut() const { return probingCut_; }

 private:
  Demuxer(AVFormatContext* format, int streamIndex, VideoStreamInfo info);

  AVFormatContext* format_;
  AVPacket* packet_;
  int streamIndex_;
  VideoStreamInfo info_;
  bool readError_ = false;
  bool probingCut_ = false;
  std::unique_ptr<ProbeDeadline> deadline_;  // disarmed; the input's I/O context still calls it
};

}  // namespace qdxplay
