// qdx-play -i FILE: the command line of the decoding modes (decode.h, bench.h).
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "bench.h"
#include "decode.h"
#include "machine_setup.h"
#include "modes.h"
#include "paced.h"
#include "runtime_model.h"

extern "C" {
#include <libavutil/log.h>
}

namespace qdxplay {

// The adjacent literals, with QDX_PLAY_HOST_OPTIONS_USAGE at the end, join into one string, so
// that macro must expand to a string literal. The defaults of 11 rounds and 1 thread are spelled
// out here, while CommandLine takes its values from BenchOptions; a changed default has to be
// changed in both places.
const char kDecodeUsage[] =
    "qdx-play -i FILE [-f framemd5|y4m|null] [-o OUT] [--chunk N] [--seek N [--pause MS]] [HOST OPTIONS]\n"
    "  Decodes the video of FILE (raw H.264, H.265, MPEG-2 or AV1, or MP4, MKV, IVF, TS) through\n"
    "  qdx_amf.dll as a host does, and writes its frames to OUT (default: standard output):\n"
    "  framemd5 (default) as `ffmpeg -i FILE -f framemd5 -` does, y4m, or nothing. Every frame\n"
    "  is checked: its time, its side data (each packet carries its index), its record.\n"
    "  --chunk N   hand an H.264 stream over in pieces of N bytes, cut anywhere\n"
    "  --seek N    after N packets Reset, go on from the next key frame, and write only the\n"
    "              frames that come after the Reset\n"
    "  --pause MS  with --seek: first wait MS milliseconds taking no frames, as a paused host\n"
    "              does, so that the Reset finds the decoded pictures queued\n"
    "  Exit: 0 done, 1 error, 2 the plug-in refused the stream, 3 a frame failed its checks.\n"
    "qdx-play -i FILE --bench [--rounds N] [--threads N] [--component] [RUNTIME OPTIONS] [HOST OPTIONS]\n"
    "  Decodes FILE N times (default 11) through the plug-in and as many straight through\n"
    "  libavcodec with the runtime stand-in's settings and N threads (default 1), alternately,\n"
    "  both from the same packets read into memory before the rounds; with one thread both\n"
    "  sides decode on the same processor, the plug-in's other threads on the others. The\n"
    "  plug-in's passes feed PutData and take every frame with GetFrame while amfrt64.dll\n"
    "  decodes with libavcodec and writes NV12/P010 surfaces; libavcodec's only send packets\n"
    "  and receive frames. Prints each round's frame rates, ratio and, while packets were fed,\n"
    "  how many of the plug-in's timed waits between PutData and its worker ran out instead of\n"
    "  being woken (PutData's short waits for room end so when no picture came meanwhile); then\n"
    "  the totals, the ratio of the totals and of the two sides' fastest passes and, last,\n"
    "  \"ratio R\", the median over the rounds of the plug-in's frame rate over libavcodec's.\n"
    "  With --model (or --component) the other side is the runtime's decoder component fed and\n"
    "  drained directly, without the plug-in, and the copy of one picture is timed too. Also\n"
    "  prints the processor time a picture of the plug-in's worker and of the host's thread in\n"
    "  its calls.\n"
    "qdx-play -i FILE --paced [--rate FPS] [RUNTIME OPTIONS] [HOST OPTIONS]\n"
    "  Plays FILE through the plug-in as live video: PutData of each packet at the stream's frame\n"
    "  rate (or FPS a second) on one thread, GetFrame of each frame as soon as it is there on\n"
    "  another. Prints the latency from a picture leaving the runtime's component to GetFrame, from\n"
    "  each packet's PutData to its frame, and from the first packet to the first frame, and the\n"
    "  processor time of the plug-in's threads fed nothing for a second and a picture while playing.\n"
    "RUNTIME OPTIONS (every mode of -i FILE)\n"
    "  --model                the runtime's model backend: pictures made at memory speed, not decoded\n"
    "  --decode-us N          with --model: the decoding time of each picture, in microseconds (default 0)\n"
    "  --in-flight N          with --model: pictures decoded at once (default 1)\n"
    "STREAM OPTIONS\n"
    "  --depth-code N         the depthCode to describe the stream with (default 30 when deeper\n"
    "                         than 8 bits, else 0; 0 leaves an H.265 stream to the 10-bit probe)\n"
    "  --fourcc CODE          the stream type to ask for (default H264, HEVC, MPV2 or AV01)\n"
    "  --size WxH             the picture size to describe the stream with when FFmpeg finds\n"
    "                         none (without it: 0x0)\n" QDX_PLAY_HOST_OPTIONS_USAGE;

namespace {

// Reads a decimal number from 0 to maximum, which must not be negative, as the cast in the range
// check would turn it into a huge bound. On failure *value keeps what it held.
bool ParseNumber(const std::string& text, long maximum, long* value) {
  // strtoull by itself would skip leading spaces, accept a sign (wrapping "-1" to a huge value)
  // and stop quietly at trailing letters. Letting digits through alone rules out all three, so no
  // end pointer is needed.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // strtoull reports overflow through errno but does not clear it on success, so an older error
  // would otherwise make a good number fail.
  errno = 0;
  const unsigned long long number = std::strtoull(text.c_str(), nullptr, 10);
  // The range is checked while the number is still unsigned long long, so the conversion to long
  // below cannot lose anything.
  if (errno != 0 || number > static_cast<unsigned long long>(maximum)) return false;
  *value = long(number);
  return true;
}

// "WIDTHxHEIGHT", each from 1 to 16384.
bool ParseSize(const std::string& text, uint32_t* width, uint32_t* height) {
  // The text is split at the first x: "1920x1080" gives x = 4 and the parts "1920" and "1080". In
  // "1920x1080x2" the second part still holds an x, and in "x1080" the first is empty; ParseNumber
  // refuses both.
  const size_t x = text.find('x');
  long w = 0;
  long h = 0;
  // Zero needs its own test because ParseNumber accepts it. The outputs are written only after
  // both parts have passed, so a refused size changes neither.
  if (x == std::string::npos || !ParseNumber(text.substr(0, x), 16384, &w) ||
      !ParseNumber(text.substr(x + 1), 16384, &h) || w == 0 || h == 0)
    return false;
  *width = uint32_t(w);
  *height = uint32_t(h);
  return true;
}

// What the arguments of all three modes add up to, before RunDecodeMode copies the parts that the
// chosen mode uses into that mode's own options.
struct CommandLine {
  DecodeOptions decode;
  RuntimeModelOptions model;
  bool bench = false;
  bool paced = false;
  bool againstComponent = false;
  // Stays 0 when --rate is not given; the option itself takes nothing below 1, so 0 cannot come
  // from the command line.
  double rate = 0;
  int rounds = BenchOptions{}.rounds;
  int threads = BenchOptions{}.threads;
};

// Walks the arguments once, with i on the option being read; a branch that uses a value also steps
// i over it. Each failure prints its own message before returning false. A repeated option
// overwrites the earlier value.
bool Parse(const std::vector<std::string>& args, CommandLine* line) {
  DecodeOptions& options = line->decode;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    // Empty when the option is the last argument; hasValue tells that case apart from an empty
    // argument that was really given.
    const std::string value = hasValue ? args[i + 1] : "";
    long number = 0;
    // Shared by the numeric options: checks the value against both bounds, leaves it in number and
    // steps over it. ParseNumber knows the upper bound only, hence the separate test against
    // minimum. Callers must read number only after a true result.
    auto numberOption = [&](long minimum, long maximum) {
      if (!hasValue || !ParseNumber(value, maximum, &number) || number < minimum) {
        std::fprintf(stderr, "qdx-play: %s takes a number from %ld to %ld\n", arg.c_str(), minimum, maximum);
        return false;
      }
      ++i;
      return true;
    };
    // When -i comes last without a value, this condition fails and the argument falls through to
    // the final branch instead of reading past the end of args.
    if (arg == "-i" && hasValue) {
      options.input = args[++i];
    } else if (arg == "-f" && hasValue) {
      options.format = args[++i];
    } else if (arg == "-o" && hasValue) {
      options.output = args[++i];
    } else if (arg == "--chunk") {
      if (!numberOption(1, 1L << 30)) return false;
      options.chunk = size_t(number);
    } else if (arg == "--seek") {
      // 0 is allowed and differs from the default of -1, which means no seek: with 0 the Reset
      // comes before the first packet is fed.
      if (!numberOption(0, 1L << 40)) return false;
      options.seekAfter = number;
    } else if (arg == "--pause") {
      if (!numberOption(0, 60000)) return false;
      options.pauseBeforeSeekMs = number;
    } else if (arg == "--depth-code") {
      if (!numberOption(0, 0xFFFFFFFFL)) return false;
      options.records.depthCode = int(number);
    } else if (arg == "--fourcc" && hasValue && value.size() == 4) {
      // The condition has already made sure of four characters, so the indexing stays within the
      // string; a code of any other length goes to the final branch.
      options.records.fourcc = MakeFourcc(value[0], value[1], value[2], value[3]);
      ++i;
    } else if (arg == "--size") {
      if (!hasValue || !ParseSize(value, &options.records.fallbackWidth, &options.records.fallbackHeight)) {
        std::fputs("qdx-play: --size takes WIDTHxHEIGHT, each from 1 to 16384\n", stderr);
        return false;
      }
      ++i;
    } else if (arg == "--bench") {
      line->bench = true;
    } else if (arg == "--paced") {
      line->paced = true;
    } else if (arg == "--rate") {
      if (!numberOption(1, 10000)) return false;
      line->rate = double(number);
    } else if (arg == "--component") {
      line->againstComponent = true;
    } else if (arg == "--model") {
      line->model.enabled = true;
    } else if (arg == "--decode-us") {
      if (!numberOption(0, 1000000)) return false;
      line->model.decodeTimeUs = int(number);
    } else if (arg == "--in-flight") {
      if (!numberOption(1, 64)) return false;
      line->model.picturesInFlight = int(number);
    } else if (arg == "--rounds") {
      if (!numberOption(1, 1000)) return false;
      line->rounds = int(number);
    } else if (arg == "--threads") {
      if (!numberOption(1, 64)) return false;
      line->threads = int(number);
    } else {
      std::string error;
      // Whatever no branch above has matched is offered to the host options. The call gets the
      // address of i so that it can step over a value it uses; the break after kTaken leaves only
      // the switch, and the loop carries on.
      switch (ParseHostOption(args, &i, &options.host, &options.machine, &error)) {
        case HostOptionParse::kTaken:
          break;
        case HostOptionParse::kInvalid:
          std::fprintf(stderr, "qdx-play: %s\n", error.c_str());
          return false;
        case HostOptionParse::kNotHostOption:
          std::fprintf(stderr, "qdx-play: unknown or incomplete option %s\n", arg.c_str());
          return false;
      }
    }
  }
  // Also catches an empty argument given after -i.
  if (options.input.empty()) {
    std::fputs("qdx-play: -i FILE is missing\n", stderr);
    return false;
  }
  // Tested after the loop, so the clash is found whichever of the two options came first.
  if (line->bench && line->paced) {
    std::fputs("qdx-play: --bench and --paced are two modes; give one\n", stderr);
    return false;
  }
  return true;
}

}  // namespace

// Parses the command line and hands over to one of three modes: paced, plain decoding or bench.
// The result of the mode's run is returned unchanged as the exit code.
int RunDecodeMode(const std::vector<std::string>& args) {
  CommandLine line;
  // Parse has already printed the reason, so nothing more is said here.
  if (!Parse(args, &line)) return kExitError;
  // FFmpeg's errors (a damaged stream) are worth seeing; its notes on probing are not.
  av_log_set_level(AV_LOG_ERROR);
  // Only the input, the rate and the record, host, machine and model settings go along; the output
  // format, --chunk and --seek have no part in paced playing.
  if (line.paced) {
    PacedOptions paced;
    paced.input = line.decode.input;
    paced.rate = line.rate;
    paced.records = line.decode.records;
    paced.host = line.decode.host;
    paced.machine = line.decode.machine;
    paced.model = line.model;
    return RunPaced(paced);
  }
  if (!line.bench) {
    // DecodeOptions has no field for the model, so it is applied here, before RunDecode opens the
    // plug-in. The other two modes receive it within their own options.
    if (!ApplyRuntimeModel(line.model)) {
      std::fputs("qdx-play: this build of the runtime has no model backend\n", stderr);
      return kExitError;
    }
    return RunDecode(line.decode);
  }
  BenchOptions bench;
  bench.model = line.model;
  bench.againstComponent = line.againstComponent;
  bench.input = line.decode.input;
  bench.rounds = line.rounds;
  bench.threads = line.threads;
  bench.records = line.decode.records;
  bench.host = line.decode.host;
  bench.machine = line.decode.machine;
  return RunBench(bench);
}

}  // namespace qdxplay
