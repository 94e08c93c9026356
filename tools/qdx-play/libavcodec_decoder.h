// A file's stream decoded straight through libavcodec, with the decoder settings of the AMF
// runtime stand-in's libavcodec backend: the baseline that --bench measures the plug-in
// against, and the reference decoder of the tests of qdx-play's own parts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "demuxer.h"
#include "picture.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace qdxplay {

enum class LibavcodecFlavour {
  // As `ffmpeg -threads 1 -i FILE` decodes: told the reorder delay that probing the file found.
  FfmpegCommand,
  // As the AMF runtime stand-in's libavcodec backend decodes: told only the configuration, with
  // strict H.264 compliance so that reordering never drops a picture.
  RuntimeStandIn,
};

struct LibavcodecSettings {
  LibavcodecFlavour flavour = LibavcodecFlavour::FfmpegCommand;
  int threads = 1;  // libavcodec frame threads; 1: none
};

class LibavcodecDecoder {
 public:
  // Null with a message when the decoder cannot open.
  static std::unique_ptr<LibavcodecDecoder> Open(const VideoStreamInfo& info,
                                                 const LibavcodecSettings& settings, std::string* error);
  ~LibavcodecDecoder();
  LibavcodecDecoder(const LibavcodecDecoder&) = delete;
  LibavcodecDecoder& operator=(const LibavcodecDecoder&) = delete;

  // Hands one packet over as the container stores it; an empty one ends the stream. Receive
  // every ready picture before the next Send.
  bool Send(const std::vector<uint8_t>& packet, std::string* error);
  // The next decoded picture, if one is ready; `picture` may be null to only count it.
  bool Receive(Picture* picture);

 private:
  explicit LibavcodecDecoder(AVCodecContext* context);

  AVCodecContext* context_;
  AVPacket* packet_;
  AVFrame* frame_;
};

// The planar bytes of a yuv420p, yuvj420p or yuv420p10le frame; false for other formats.
bool PictureFromAVFrame(const AVFrame* frame, Picture* picture);

}  // namespace qdxplay
