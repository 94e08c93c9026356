/*
 * Times two ways of cutting H.264 into access units on the same bytes and prints their speeds.
 * RunAccessUnitBench makes a Side for each, lets SizeRounds choose how many passes fill a round,
 * then alternates RunRound, which adds time and passes to the Side. MegabytesPerSecond works from
 * those totals, so SizeRounds has to come before the first round.
 */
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

// A start code and the header of a NAL unit of type 9, an access unit delimiter. A delimiter
// begins a new access unit, so the one before it is complete.
const uint8_t kEndOfStreamMarker[] = {0x00, 0x00, 0x00, 0x01, 0x09};

// What a round saw: the units and their bytes, so that the work cannot be optimised away
// and the two sides can be shown to have cut the stream alike.
struct RoundResult {
  size_t units = 0;
  size_t bytes = 0;
};

// One splitter takes the stream `passes` times over, as one long stream.
RoundResult SplitWithOurs(const std::vector<uint8_t>& stream, size_t passes) {
  RoundResult result;
  AvcAccessUnitSplitter splitter;
  auto take = [&] {
    // The unit is measured in the body and popped by the loop step, so FrontUnit is always read
    // before it goes.
    for (; splitter.HasUnit(); splitter.PopUnit()) {
      ++result.units;
      result.bytes += splitter.FrontUnit().size;
    }
  };
  for (size_t pass = 0; pass < passes; ++pass) {
    for (size_t offset = 0; offset < stream.size(); offset += kPieceBytes) {
      // The last piece is shorter: 10000 bytes go in as 4096, 4096 and 1808.
      splitter.Push(stream.data() + offset, std::min(kPieceBytes, stream.size() - offset));
      take();
    }
  }
  // Pushed once for the round and not after each pass, since the passes form one continuous
  // stream.
  splitter.Push(kEndOfStreamMarker, sizeof kEndOfStreamMarker);
  take();
  return result;
}

RoundResult SplitWithFfmpegParser(const std::vector<uint8_t>& stream, size_t passes) {
  RoundResult result;
  FfmpegH264Parser parser;
  auto take = [&](const uint8_t*, size_t size) {
    ++result.units;
    result.bytes += size;
  };
  for (size_t pass = 0; pass < passes; ++pass) {
    for (size_t offset = 0; offset < stream.size(); offset += kPieceBytes) {
      parser.Feed(stream.data() + offset, std::min(kPieceBytes, stream.size() - offset), take);
    }
  }
  parser.Feed(nullptr, 0, take);
  return result;
}

// One contestant. `seconds` and `passes` add up over all rounds, while `last` holds only the
// latest round.
struct Side {
  explicit Side(RoundResult (*splitStream)(const std::vector<uint8_t>&, size_t)) : split(splitStream) {}
  RoundResult (*split)(const std::vector<uint8_t>&, size_t);
  size_t passesPerRound = 1;
  double seconds = 0;
  size_t passes = 0;
  RoundResult last;
};

void RunRound(Side& side, const std::vector<uint8_t>& stream) {
  const auto start = std::chrono::steady_clock::now();
  side.last = side.split(stream, side.passesPerRound);
  // The time includes making and destroying the splitter or parser, which happens inside `split`.
  side.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  side.passes += side.passesPerRound;
}

// Passes that take the side about kRoundSeconds, from one timed pass (not counted).
void SizeRounds(Side& side, const std::vector<uint8_t>& stream) {
  const auto start = std::chrono::steady_clock::now();
  side.split(stream, 1);
  const double onePass = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A pass of 0.012 s gives 4 passes, as 0.05 / 0.012 is cut to a whole number. A pass longer than
  // a round gives 0, raised to 1. The 1e-9 floor prevents division by zero when the clock shows no
  // time passing.
  side.passesPerRound = std::max<size_t>(1, size_t(kRoundSeconds / std::max(onePass, 1e-9)));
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
  Side ours(SplitWithOurs);
  Side ffmpeg(SplitWithFfmpegParser);
  SizeRounds(ours, stream);
  SizeRounds(ffmpeg, stream);
  // Goes on while either side is short of its time, so both run the same number of rounds and
  // neither total is zero when the speeds are worked out.
  while (ours.seconds < kMinimumSeconds || ffmpeg.seconds < kMinimumSeconds) {
    RunRound(ours, stream);
    RunRound(ffmpeg, stream);
  }

  std::printf("stream %s: %zu bytes; access units per pass: ours %.1f, FFmpeg's %.1f\n", name.c_str(),
              stream.size(), double(ours.last.units) / double(ours.passesPerRound),
              double(ffmpeg.last.units) / double(ffmpeg.passesPerRound));
  std::printf(
      "ours: AvcAccessUnitSplitter::Push of %zu-byte pieces from memory, units popped as they complete, "
      "the end-of-stream marker at the end of each round: %.1f MB/s (%zu passes, %.2f s)\n",
      kPieceBytes, MegabytesPerSecond(ours, stream.size()), ours.passes, ours.seconds);
  std::printf(
      "FFmpeg: av_parser_parse2 (h264 parser) on %zu-byte pieces from memory, units taken as they come, "
      "flushed at the end of each round: %.1f MB/s (%zu passes, %.2f s)\n",
      kPieceBytes, MegabytesPerSecond(ffmpeg, stream.size()), ffmpeg.passes, ffmpeg.seconds);
  std::printf("ratio %.2f\n",
              MegabytesPerSecond(ours, stream.size()) / MegabytesPerSecond(ffmpeg, stream.size()));
  return 0;
}

}  // namespace qdxplay
