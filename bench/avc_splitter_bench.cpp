// The pieces of access-unit splitting, each on its own, and the whole splitter against
// FFmpeg's parser at several piece sizes. Throughput is given over the stream's bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ffmpeg_h264_parser.h"
#include "stream/avc_access_unit_splitter.h"
#include "stream/avc_bit_reader.h"
#include "stream/avc_nal_unit.h"
#include "stream/avc_parameter_sets.h"
#include "stream/avc_slice_header.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened reads as an empty vector, with no error raised here.
Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// NAL units of random payload behind four-byte start codes, when no real stream is at hand.
Bytes MadeUpStream() {
  Bytes stream;
  // The fixed seed gives the same bytes on each run, so that timings can be compared between runs.
  std::mt19937 random(1);
  for (int nal = 0; nal < 2000; ++nal) {
    // After the start code, 0x41 & 0x1F = 1 makes the unit a non-IDR slice. The top bit of 0x88 is
    // a one-bit Exp-Golomb code for 0, so first_mb_in_slice is 0 and each unit begins a picture.
    const uint8_t header[] = {0, 0, 0, 1, 0x41, 0x88};
    stream.insert(stream.end(), header, header + sizeof header);
    // The payload bytes lie between 2 and 255, so no start code can arise inside a unit. With its
    // 6 leading bytes a unit takes 1506 bytes, the whole stream 3,012,000.
    for (int i = 0; i < 1500; ++i) stream.push_back(uint8_t(2 + random() % 254));
  }
  return stream;
}

// The stream is chosen once, on the first call, and shared by all the benchmarks: the file named
// in the environment, else the largest .264 file in the folder, else the made-up one.
const Bytes& Stream() {
  static const Bytes stream = [] {
    if (const char* named = std::getenv("QDX_BENCH_STREAM")) return ReadFile(named);
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(QDX_DEFAULT_SHARED_STREAMS) / "h264";
    std::filesystem::path largest;
    // With the error code passed in, a missing folder gives false instead of an exception, which
    // leads to the made-up stream.
    if (std::filesystem::is_directory(folder, error)) {
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".264" &&
            (largest.empty() || entry.file_size() > std::filesystem::file_size(largest))) {
          largest = entry.path();
        }
      }
    }
    return largest.empty() ? MadeUpStream() : ReadFile(largest);
  }();
  return stream;
}

// The first NAL unit of the type in the stream: its header byte and payload.
Bytes FirstNalUnit(uint8_t type) {
  const Bytes& stream = Stream();
  for (size_t i = 3; i < stream.size(); ++i) {
    // Matching the last three bytes of a start code finds the four-byte form too: in 00 00 00 01
    // 67, i stops at the 67.
    if (stream[i - 1] == 1 && stream[i - 2] == 0 && stream[i - 3] == 0 && AvcNalTypeOf(stream[i]) == type) {
      size_t end = i + 1;
      // The unit ends before 00 00 01 or 00 00 00, so zeros that lead into the next start code are
      // not taken as payload.
      while (end + 2 < stream.size() && !(stream[end] == 0 && stream[end + 1] == 0 && stream[end + 2] <= 1))
        ++end;
      return Bytes(stream.begin() + std::ptrdiff_t(i), stream.begin() + std::ptrdiff_t(end));
    }
  }
  return {};
}

void SplitterPush(benchmark::State& state) {
  const Bytes& stream = Stream();
  const size_t piece = size_t(state.range(0));
  for (auto _ : state) {
    // A new splitter for each pass keeps bytes left from the last pass out of this one; its
    // construction is timed too.
    AvcAccessUnitSplitter splitter;
    size_t units = 0;
    for (size_t offset = 0; offset < stream.size(); offset += piece) {
      splitter.Push(stream.data() + offset, std::min(piece, stream.size() - offset));
      for (; splitter.HasUnit(); splitter.PopUnit()) ++units;
    }
    benchmark::DoNotOptimize(units);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}
BENCHMARK(SplitterPush)->Arg(188)->Arg(4096)->Arg(65536);

void FfmpegParser(benchmark::State& state) {
  const Bytes& stream = Stream();
  const size_t piece = size_t(state.range(0));
  for (auto _ : state) {
    qdxplay::FfmpegH264Parser parser;
    size_t units = 0;
    auto count = [&units](const uint8_t*, size_t) { ++units; };
    for (size_t offset = 0; offset < stream.size(); offset += piece) {
      parser.Feed(stream.data() + offset, std::min(piece, stream.size() - offset), count);
    }
    parser.Feed(nullptr, 0, count);
    benchmark::DoNotOptimize(units);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}
BENCHMARK(FfmpegParser)->Arg(188)->Arg(4096)->Arg(65536);

void ExtractRbspOfSliceHeader(benchmark::State& state) {
  const Bytes& stream = Stream();
  const size_t window = 16;
  uint8_t rbsp[window];
  size_t offset = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ExtractRbsp(stream.data() + offset, window, rbsp));
    // The remainder keeps offset + 16 inside the stream, which must be longer than the window.
    // Moving on by 4099 bytes varies the data that is read.
    offset = (offset + 4099) % (stream.size() - window);
  }
}
BENCHMARK(ExtractRbspOfSliceHeader);

void ParseSliceHeaderOfFirstSlice(benchmark::State& state) {
  AvcParameterSets sets;
  const Bytes sps = FirstNalUnit(kAvcNalSps);
  const Bytes pps = FirstNalUnit(kAvcNalPps);
  Bytes slice = FirstNalUnit(kAvcNalIdrSlice);
  if (slice.empty()) slice = FirstNalUnit(kAvcNalSlice);
  // 17 is the header byte plus the 16 payload bytes read below. The made-up stream holds only type
  // 1 units, so it ends here.
  if (sps.empty() || pps.empty() || slice.size() < 17) {
    state.SkipWithError("the stream has no SPS, PPS and slice");
    return;
  }
  Bytes rbsp(std::max(sps.size(), pps.size()));
  // The inner call fills rbsp and returns its size before ParseSps reads it. The header byte is
  // skipped, as it is not part of the RBSP.
  if (auto parsed = ParseSps(rbsp.data(), ExtractRbsp(sps.data() + 1, sps.size() - 1, rbsp.data())))
    sets.Store(*parsed);
  if (auto parsed = ParsePps(rbsp.data(), ExtractRbsp(pps.data() + 1, pps.size() - 1, rbsp.data())))
    sets.Store(*parsed);
  uint8_t window[16];
  // Extraction stays outside the timed loop, so that only the header parsing is measured.
  const size_t windowSize = ExtractRbsp(slice.data() + 1, 16, window);
  AvcSliceHeader header;
  for (auto _ : state) {
    ParseSliceHeader(slice[0], window, windowSize, sets, &header);
    benchmark::DoNotOptimize(header);
  }
}
BENCHMARK(ParseSliceHeaderOfFirstSlice);

void ParseSpsOfStream(benchmark::State& state) {
  const Bytes sps = FirstNalUnit(kAvcNalSps);
  if (sps.empty()) {
    state.SkipWithError("the stream has no SPS");
    return;
  }
  Bytes rbsp(sps.size());
  const size_t rbspSize = ExtractRbsp(sps.data() + 1, sps.size() - 1, rbsp.data());
  for (auto _ : state) benchmark::DoNotOptimize(ParseSps(rbsp.data(), rbspSize));
}
BENCHMARK(ParseSpsOfStream);

}  // namespace

BENCHMARK_MAIN();
