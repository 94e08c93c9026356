#include "bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "sim/amfrt/amfrt_control.h"
#include "decode.h"
#include "decoder_session.h"
#include "demuxer.h"
#include "host_error_text.h"
#include "host_packets.h"
#include "libavcodec_decoder.h"
#include "plugin_loader.h"

namespace qdxplay {
namespace {

using Clock = std::chrono::steady_clock;

int Fail(const std::string& message) {
  std::fprintf(stderr, "qdx-play: %s\n", message.c_str());
  return kExitError;
}

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// What the runtime stand-in counted during one stretch of a pass.
struct RuntimeCounts {
  long submits = 0;
  long queries = 0;
  long pictures = 0;

  static RuntimeCounts Now() {
    return {amfrt_call_count("AMFComponent::SubmitInput"), amfrt_call_count("AMFComponent::QueryOutput"),
            amfrt_stat(AMFRT_STAT_PICTURES_OUTPUT)};
  }
  RuntimeCounts operator-(const RuntimeCounts& earlier) const {
    return {submits - earlier.submits, queries - earlier.queries, pictures - earlier.pictures};
  }
};

// What happened while packets were fed (the end-of-stream drain left out).
struct FeedingCounts {
  uint64_t slowPutData = 0;  // PutData calls that lasted a wait's 30 ms or longer
  RuntimeCounts runtime;     // the runtime's calls and pictures

  void Add(const FeedingCounts& other) {
    slowPutData += other.slowPutData;
    runtime.submits += other.runtime.submits;
    runtime.queries += other.runtime.queries;
    runtime.pictures += other.runtime.pictures;
  }
};

struct PassResult {
  uint64_t frames = 0;
  double seconds = 0;
  FeedingCounts feeding;  // plug-in passes only
};

constexpr auto kWaitLimit = std::chrono::milliseconds(30);

bool PluginPass(const DecoderDescriptor& descriptor, const HostStreamRecords& records,
                const std::vector<HostPacket>& packets, PassResult* result, std::string* error) {
  uint32_t code = 0;
  std::unique_ptr<DecoderSession> session = DecoderSession::Create(descriptor, records, &code);
  if (!session) {
    *error = "refused: " + DescribeHostError(code);
    return false;
  }
  const RuntimeCounts before = RuntimeCounts::Now();
  const Clock::time_point start = Clock::now();
  for (const HostPacket& packet : packets) {
    const Clock::time_point putStart = Clock::now();
    if (!session->Feed(packet)) {
      *error = "the plug-in turned packet " + std::to_string(packet.index) + " away";
      return false;
    }
    if (Clock::now() - putStart >= kWaitLimit) ++result->feeding.slowPutData;
    while (session->NextFrame()) ++result->frames;
  }
  result->feeding.runtime = RuntimeCounts::Now() - before;
  session->EndOfStream();
  while (session->NextFrame()) ++result->frames;
  result->seconds = Seconds(Clock::now() - start);
  return true;
}

bool LibavcodecPass(const VideoStreamInfo& info, int threads, const std::vector<HostPacket>& packets,
                    PassResult* result, std::string* error) {
  std::unique_ptr<LibavcodecDecoder> decoder =
      LibavcodecDecoder::Open(info, {LibavcodecFlavour::RuntimeStandIn, threads}, error);
  if (!decoder) return false;
  const Clock::time_point start = Clock::now();
  for (const HostPacket& packet : packets) {
    if (!decoder->Send(packet.bytes, error)) return false;
    while (decoder->Receive(nullptr)) ++result->frames;
  }
  if (!decoder->Send({}, error)) return false;
  while (decoder->Receive(nullptr)) ++result->frames;
  result->seconds = Seconds(Clock::now() - start);
  return true;
}

double Fps(uint64_t frames, double seconds) { return seconds > 0 ? double(frames) / seconds : 0.0; }

struct Totals {
  uint64_t frames = 0;
  double seconds = 0;
  double best = 0;  // the fastest pass, in frames per second

  void Add(const PassResult& pass) {
    frames += pass.frames;
    seconds += pass.seconds;
    best = std::max(best, Fps(pass.frames, pass.seconds));
  }
  double fps() const { return Fps(frames, seconds); }
};

// The middle one of the rounds' ratios: a round that a busy moment of the machine slowed on one
// side only moves it less than it moves the totals.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int RunBench(const BenchOptions& options) {
  std::string error;
  std::unique_ptr<Demuxer> demuxer = Demuxer::Open(options.input, &error);
  if (!demuxer) return Fail(error);
  HostStreamRecords records;
  if (!DescribeStream(demuxer->info(), options.records, &records, &error)) return Fail(error);
  // Both decoders get the same bytes: the packets as the host hands them to the plug-in, and
  // for H.264 the parameter sets in the same start-code form.
  VideoStreamInfo libavcodecInfo = demuxer->info();
  libavcodecInfo.extradata = records.configuration;
  std::vector<HostPacket> packets;
  {
    HostPacketSource source(demuxer.get(), records.nalLengthSize, 0);
    HostPacket packet;
    while (source.Next(&packet, &error)) packets.push_back(std::move(packet));
    if (!error.empty()) return Fail(error);
  }

  std::unique_ptr<HostEnvironment> host = HostEnvironment::Create(options.host, &error);
  if (!host) return Fail(error);
  DescribeMachine(options.machine, host->d3d9(), host->d3d11());
  PluginLibrary plugin;
  if (!plugin.Load(&error)) return Fail(error);
  const DecoderDescriptor* descriptor = plugin.Find(records.description.fourcc, &error);
  if (!descriptor) return Fail(error);
  amfrt_set_decoder_threads(options.threads);

  Totals viaPlugin, viaLibavcodec;
  FeedingCounts feeding;  // summed over the plug-in's passes
  std::vector<double> roundRatios;
  for (int round = 0; round < options.rounds; ++round) {
    // Every other round the other goes first, so that neither always runs on a warmer machine.
    PassResult plugin, libavcodec;
    for (int turn = 0; turn < 2; ++turn) {
      const bool ok = (round + turn) % 2 == 0
                          ? PluginPass(*descriptor, records, packets, &plugin, &error)
                          : LibavcodecPass(libavcodecInfo, options.threads, packets, &libavcodec, &error);
      if (!ok) return Fail(error);
    }
    viaPlugin.Add(plugin);
    viaLibavcodec.Add(libavcodec);
    feeding.Add(plugin.feeding);
    const double libavcodecFps = Fps(libavcodec.frames, libavcodec.seconds);
    roundRatios.push_back(libavcodecFps > 0 ? Fps(plugin.frames, plugin.seconds) / libavcodecFps : 0.0);
  }

  const double perRound = 1.0 / options.rounds;
  const long fedPerRound = long(packets.size());
  std::printf("%s %dx%d, %zu packets, %d rounds, %d decoder thread%s\n", CodecName(demuxer->info().codec),
              demuxer->info().width, demuxer->info().height, packets.size(), options.rounds, options.threads,
              options.threads == 1 ? "" : "s");
  std::printf("plug-in     %9.1f fps (best %.1f), %llu frames a round\n", viaPlugin.fps(), viaPlugin.best,
              static_cast<unsigned long long>(viaPlugin.frames / options.rounds));
  std::printf("libavcodec  %9.1f fps (best %.1f), %llu frames a round\n", viaLibavcodec.fps(), viaLibavcodec.best,
              static_cast<unsigned long long>(viaLibavcodec.frames / options.rounds));
  std::printf("while feeding, a round: %.1f resubmissions after a full input queue, %.1f empty output queries, "
              "%.1f PutData calls of %lld ms or more\n",
              std::max(0.0, feeding.runtime.submits * perRound - fedPerRound),
              std::max(0.0, (feeding.runtime.queries - feeding.runtime.pictures) * perRound),
              feeding.slowPutData * perRound, static_cast<long long>(kWaitLimit.count()));
  if (viaPlugin.frames != viaLibavcodec.frames)
    std::printf("frame counts differ: %llu through the plug-in, %llu through libavcodec\n",
                static_cast<unsigned long long>(viaPlugin.frames), static_cast<unsigned long long>(viaLibavcodec.frames));
  const auto [lowest, highest] = std::minmax_element(roundRatios.begin(), roundRatios.end());
  std::printf("ratio of the totals %.3f; of the rounds %.3f to %.3f, their median:\n",
              viaLibavcodec.fps() > 0 ? viaPlugin.fps() / viaLibavcodec.fps() : 0.0, *lowest, *highest);
  std::printf("ratio %.3f\n", Median(roundRatios));
  return viaPlugin.frames == viaLibavcodec.frames ? kExitOk : kExitCheckFailed;
}

}  // namespace qdxplay
