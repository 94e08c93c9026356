// FFmpeg's H.264 parser (libavcodec's av_parser_parse2 with the h264 parser), the
// reference that our access-unit splitting is compared with and measured against.
//
// Threading: one instance per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace qdxplay {

class FfmpegH264Parser {
 public:
  // Throws std::runtime_error when libavcodec has no H.264 parser.
  FfmpegH264Parser();
  ~FfmpegH264Parser();
  FfmpegH264Parser(const FfmpegH264Parser&) = delete;
  FfmpegH264Parser& operator=(const FfmpegH264Parser&) = delete;

  // Feeds bytes and calls onUnit(data, size) for every unit that the parser hands out;
  // the bytes are the parser's and valid only during the call. Feeding 0 bytes flushes
  // the last unit at the end of the stream.
  template <class OnUnit>
  void Feed(const uint8_t* data, size_t size, OnUnit&& onUnit) {
    do {
      uint8_t* unit = nullptr;
      int unitSize = 0;
      const int used = av_parser_parse2(parser_, codec_, &unit, &unitSize, data, int(size), AV_NOPTS_VALUE,
                                        AV_NOPTS_VALUE, 0);
      data += used;
      size -= size_t(used);
      if (unitSize > 0) onUnit(static_cast<const uint8_t*>(unit), size_t(unitSize));
    } while (size > 0);
  }

 private:
  AVCodecParserContext* parser_ = nullptr;
  AVCodecContext* codec_ = nullptr;
};

// The units of a whole stream, fed `piece` bytes at a time and then flushed.
std::vector<std::vector<uint8_t>> SplitWithFfmpeg(const uint8_t* data, size_t size, size_t piece);

}  // namespace qdxplay
