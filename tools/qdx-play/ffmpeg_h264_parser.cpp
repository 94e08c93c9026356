/*
 * Drives libavcodec's H.264 parser over a whole buffer, piece by piece, and copies out each unit
 * because the parser's bytes are valid only during the callback.
 */
#include "ffmpeg_h264_parser.h"

#include <algorithm>
#include <stdexcept>

namespace qdxplay {

FfmpegH264Parser::FfmpegH264Parser() {
  // The parser's own complaints (a unit without picture, say) are not of interest here.
  av_log_set_level(AV_LOG_QUIET);
  parser_ = av_parser_init(AV_CODEC_ID_H264);
  codec_ = avcodec_alloc_context3(nullptr);
  // The destructor does not run when the constructor throws, so whichever half was created is
  // released here.
  if (!parser_ || !codec_) {
    if (parser_) av_parser_close(parser_);
    avcodec_free_context(&codec_);
    throw std::runtime_error("libavcodec has no H.264 parser");
  }
}

FfmpegH264Parser::~FfmpegH264Parser() {
  av_parser_close(parser_);
  avcodec_free_context(&codec_);
}

std::vector<std::vector<uint8_t>> SplitWithFfmpeg(const uint8_t* data, size_t size, size_t piece) {
  std::vector<std::vector<uint8_t>> units;
  FfmpegH264Parser parser;
  auto keep = [&units](const uint8_t* unit, size_t unitSize) { units.emplace_back(unit, unit + unitSize); };
  // Needs a piece above 0, or the offset never advances. Size 10 with piece 4 feeds 4, 4 and 2
  // bytes.
  for (size_t offset = 0; offset < size; offset += piece) {
    parser.Feed(data + offset, std::min(piece, size - offset), keep);
  }
  parser.Feed(nullptr, 0, keep);
  return units;
}

}  // namespace qdxplay
