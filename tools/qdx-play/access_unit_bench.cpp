#include "access_unit_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "ffmpeg_h264_parser.h"
#include "stream/avc_access_unit_splitter.h"

namespace qdxplay {

namespace {

constexpr size_t kPieceBytes = 4096;
constexpr double kMinimumSeconds = 1.0;
// A round runs each side for about this long, so that both see the same machine state.
constexpr double kRoundSeconds = 0.05;

const uint8_t kEndOfStreamMarker[] = {0x00, 0x00, 0x00, 0x01, 0x09};

// What a pass saw: the units and their bytes, so that the work cannot be optimised away
// and the two sides can be shown to have cut the stream alike.
struct PassResult {
  size_t units = 0;
  size_t bytes = 0;
};

PassResult SplitWithOurs(const std::vector<uint8_t>& stream) {
  PassResult result;
  AvcAccessUnitSplitter splitter;
  auto take = [&] {
    for (; splitter.HasUnit(); splitter.PopUnit()) {
      ++result.units;
      result.bytes += splitter.FrontUnit().size;
    }
  };
  for (size_t offset = 0; offset < stream.size(); offset += kPieceBytes) {
    splitter.Push(stream.data() + offset, std::min(kPieceBytes, stream.size() - offset));
    take();
  }
  splitter.Push(kEndOfStreamMarker, sizeof kEndOfStreamMarker);
  take();
  return result;
}

PassResult SplitWithFfmpegParser(const std::vector<uint8_t>& stream) {
  PassResult result;
  FfmpegH264Parser parser;
  auto take = [&](const uint8_t*, size_t size) {
    ++result.units;
    result.bytes += size;
  };
  for (size_t offset = 0; offset < stream.size(); offset += kPieceBytes) {
    parser.Feed(stream.data() + offset, std::min(kPieceBytes, stream.size() - offset), take);
  }
  parser.Feed(nullptr, 0, take);
  return result;
}

struct Side {
  explicit Side(PassResult (*splitStream)(const std::vector<uint8_t>&)) : split(splitStream) {}
  PassResult (*split)(const std::vector<uint8_t>&);
  double seconds = 0;
  size_t passes = 0;
  PassResult last;
};

// Runs `passes` passes of one side and adds their time.
void Run(Side& side, const std::vector<uint8_t>& stream, size_t passes) {
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < passes; ++i) side.last = side.split(stream);
  side.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  side.passes += passes;
}

double MegabytesPerSecond(const Side& side, size_t streamBytes) {
  return double(streamBytes) * double(side.passes) / side.seconds / 1e6;
}

}  // namespace

int RunAccessUnitBench(const std::string& name, const std::vector<uint8_t>& stream) {
  if (stream.empty()) {
    std::fprintf(stderr, "qdx-play: %s is empty\n", name.c_str());
    return 1;
  }
  // One pass each to warm up and to size the rounds; not counted.
  Side warmOurs(SplitWithOurs);
  Side warmFfmpeg(SplitWithFfmpegParser);
  Run(warmOurs, stream, 1);
  Run(warmFfmpeg, stream, 1);
  const double slowerPass = std::max({warmOurs.seconds, warmFfmpeg.seconds, 1e-9});
  const size_t passesPerRound = std::max<size_t>(1, size_t(kRoundSeconds / slowerPass));

  Side ours(SplitWithOurs);
  Side ffmpeg(SplitWithFfmpegParser);
  while (ours.seconds < kMinimumSeconds || ffmpeg.seconds < kMinimumSeconds) {
    Run(ours, stream, passesPerRound);
    Run(ffmpeg, stream, passesPerRound);
  }

  std::printf("stream %s: %zu bytes; access units: ours %zu, FFmpeg's %zu\n", name.c_str(), stream.size(),
              ours.last.units, ffmpeg.last.units);
  std::printf("ours: AvcAccessUnitSplitter, %zu-byte pieces from memory, units popped as they complete: "
              "%.1f MB/s (%zu passes, %.2f s)\n",
              kPieceBytes, MegabytesPerSecond(ours, stream.size()), ours.passes, ours.seconds);
  std::printf("FFmpeg: av_parser_parse2 with the h264 parser, %zu-byte pieces from memory, then flushed: "
              "%.1f MB/s (%zu passes, %.2f s)\n",
              kPieceBytes, MegabytesPerSecond(ffmpeg, stream.size()), ffmpeg.passes, ffmpeg.seconds);
  std::printf("ratio %.2f\n", MegabytesPerSecond(ours, stream.size()) / MegabytesPerSecond(ffmpeg, stream.size()));
  return 0;
}

}  // namespace qdxplay
