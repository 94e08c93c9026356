// qdx-play --access-units FILE: an Annex B H.264 file fed, and nothing else, through the
// plug-in's input data stream and H.264 parser the way input submission feeds them (in
// packets, then the end-of-stream marker), one line per access unit handed out.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "access_unit_bench.h"
#include "access_unit_digest.h"
#include "access_unit_feed.h"
#include "modes.h"
#include "runtime_binding/amf_factory.h"

namespace qdxplay {

const char kAccessUnitsUsage[] =
    "qdx-play --access-units FILE [--chunk N | --chunk random [--seed S]]\n"
    "  Feeds the Annex B H.264 FILE through the plug-in's input data stream and H.264 parser\n"
    "  in packets of N bytes (default: the whole file in one packet; random: sizes from 1 to\n"
    "  8192 bytes drawn with seed S, default 1), then the end-of-stream marker 00 00 00 01 09,\n"
    "  asking the parser for access units after each packet. Prints one line per access unit,\n"
    "  \"index size md5\", size and MD5 taken over the unit without its leading and trailing\n"
    "  zero bytes. Buffers come from the AMF runtime amfrt64.dll beside the program.\n"
    "qdx-play --access-units FILE --bench\n"
    "  Times the access-unit splitter against FFmpeg's H.264 parser (av_parser_parse2) on FILE\n"
    "  in memory, both fed 4096 bytes at a time, alternating until each has run a second;\n"
    "  prints the MB/s of both and, last, \"ratio R\" (ours over FFmpeg's).\n";

namespace {

// The defaults are what a command line with only a file name gets. When both a size and "random"
// were given, `randomChunks` wins in PacketSizes, whatever their order.
struct AccessUnitOptions {
  std::string input;
  size_t chunk = 0;  // 0: the whole file in one packet
  bool randomChunks = false;
  uint32_t seed = 1;
  bool bench = false;
};

// A decimal count, digits only.
bool ParseCount(const std::string& text, unsigned long long* value) {
  // strtoull alone would accept leading spaces and signs, and would turn "-1" into a huge number.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // strtoull sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  *value = std::strtoull(text.c_str(), nullptr, 10);
  return errno == 0;
}

// An option with a value takes the next argument, whatever it looks like, and moves `i` past it.
// When the value is absent, the option falls through to the last branch and is reported as
// incomplete. A false return means the message has already been printed.
bool ParseOptions(const std::vector<std::string>& args, AccessUnitOptions* options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    unsigned long long number = 0;
    if (arg == "--access-units" && hasValue) {
      options->input = args[++i];
    } else if (arg == "--chunk" && hasValue) {
      const std::string& value = args[++i];
      if (value == "random") {
        options->randomChunks = true;
      } else if (ParseCount(value, &number) && number > 0 && number <= UINT32_MAX) {
        options->chunk = size_t(number);
      } else {
        std::fprintf(stderr, "qdx-play: --chunk takes a positive byte count or \"random\", not %s\n",
                     value.c_str());
        return false;
      }
    } else if (arg == "--seed" && hasValue) {
      const std::string& value = args[++i];
      if (!ParseCount(value, &number) || number > UINT32_MAX) {
        std::fprintf(stderr, "qdx-play: --seed takes a number below 2^32, not %s\n", value.c_str());
        return false;
      }
      options->seed = uint32_t(number);
    } else if (arg == "--bench") {
      options->bench = true;
    } else {
      std::fprintf(stderr, "qdx-play: unknown or incomplete option %s\n%s", arg.c_str(), kAccessUnitsUsage);
      return false;
    }
  }
  if (options->input.empty()) {
    std::fprintf(stderr, "qdx-play: --access-units needs a file\n");
    return false;
  }
  return true;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
  // Binary mode matters on Windows, where text mode would change CR LF pairs and stop at a 0x1A
  // byte. An empty file is read successfully as no bytes.
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// The packet sizes that cut the file as the options ask.
std::vector<size_t> PacketSizes(size_t total, const AccessUnitOptions& options) {
  std::vector<size_t> sizes;
  // A fixed seed repeats the same sizes from run to run, so a failing cut can be reproduced with
  // the same build.
  std::mt19937 random(options.seed);
  std::uniform_int_distribution<size_t> randomSize(1, 8192);
  for (size_t done = 0; done < total;) {
    size_t size = options.randomChunks ? randomSize(random) : options.chunk ? options.chunk : total;
    // Cuts the last packet to what is left, so the sizes add up to exactly `total`: 10 bytes in
    // chunks of 4 give 4, 4 and 2. An empty file gives no sizes, and only the marker is fed.
    size = std::min(size, total - done);
    sizes.push_back(size);
    done += size;
  }
  return sizes;
}

int PrintAccessUnits(const AccessUnitOptions& options, const std::vector<uint8_t>& stream) {
  AMFFactoryHelper runtime;
  if (runtime.Init() != amf::AMF_OK) {
    std::fprintf(stderr, "qdx-play: the AMF runtime amfrt64.dll could not be loaded\n");
    return 1;
  }
  qdx::AMFPtr<amf::AMFContext> context;
  if (runtime.GetFactory()->CreateContext(context.ReleaseAndGetAddressOf()) != amf::AMF_OK || !context) {
    std::fprintf(stderr, "qdx-play: the AMF runtime made no context\n");
    return 1;
  }

  // Declared outside the block because it is still needed after the feed is gone. Errors in the
  // loop set it without returning, so the context is terminated on those paths too.
  int exitCode = 0;
  {
    // The block ends the feed's life before Terminate, because its parser allocates buffers from
    // the context.
    AccessUnitFeed feed(context.Get());
    size_t index = 0;
    // The index is captured by reference and counts across all Drain calls, so numbering does not
    // restart with each packet.
    auto print = [&index](amf::AMFBuffer& unit) {
      const std::string line =
          AccessUnitLine(index++, static_cast<const uint8_t*>(unit.GetNative()), size_t(unit.GetSize()));
      std::printf("%s\n", line.c_str());
    };
    auto reportUnexpected = [&exitCode](amf::AMF_RESULT result) {
      // Drain returns only when the parser gives something other than AMF_OK. Needing more input
      // is the normal way to stop, also after the end of the stream; anything else makes the exit
      // code 1, but feeding goes on.
      if (result != amf::AMF_NEED_MORE_INPUT) {
        std::fprintf(stderr, "qdx-play: the parser gave err:0x%08x\n", unsigned(result));
        exitCode = 1;
      }
    };
    size_t offset = 0;
    for (size_t size : PacketSizes(stream.size(), options)) {
      if (!feed.Append(stream.data() + offset, size)) {
        std::fprintf(stderr, "qdx-play: the data stream refused a packet of %zu bytes\n", size);
        exitCode = 1;
        // A refused packet ends the feeding, but the marker is still queued below and the units
        // already held are printed.
        break;
      }
      offset += size;
      reportUnexpected(feed.Drain(print));
    }
    // The parser can tell that a unit is complete only from what follows it, so the last one comes
    // out in the Drain after the marker.
    feed.AppendEndOfStream();
    reportUnexpected(feed.Drain(print));
  }
  context->Terminate();
  return exitCode;
}

}  // namespace

// Returns the process's exit code, 1 for bad options or an unreadable file. The whole file is
// loaded first, since both modes work from memory. With --bench, the chunk and seed options are
// checked but have no effect, and PrintAccessUnits, which loads the AMF runtime, is not reached.
int RunAccessUnits(const std::vector<std::string>& args) {
  AccessUnitOptions options;
  if (!ParseOptions(args, &options)) return 1;
  std::vector<uint8_t> stream;
  if (!ReadFile(options.input, &stream)) {
    std::fprintf(stderr, "qdx-play: cannot read %s\n", options.input.c_str());
    return 1;
  }
  if (options.bench) return RunAccessUnitBench(options.input, stream);
  return PrintAccessUnits(options, stream);
}

}  // namespace qdxplay
