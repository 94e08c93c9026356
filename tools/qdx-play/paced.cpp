#include "paced.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unordered_map>
#include <vector>

#include "decode.h"
#include "decoder_session.h"
#include "demuxer.h"
#include "host_error_text.h"
#include "host_packets.h"
#include "loaded_stream.h"
#include "plugin_host.h"
#include "sim/amfrt/amfrt_control.h"
#include "winapi_control.h"

namespace qdxplay {
namespace {

using Clock = std::chrono::steady_clock;

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// How long the player waits before it asks for a frame again when none was there: a player
// that checks for new frames this often (it adds up to this much to the latencies measured).
constexpr auto kPlayerPoll = std::chrono::microseconds(100);
// How long a plug-in fed nothing is watched for the processor time it uses.
constexpr auto kIdleWatch = std::chrono::seconds(1);

// Median, 99th percentile and maximum, in milliseconds, of latencies in nanoseconds.
void PrintLatencies(const char* what, std::vector<long long> latencies) {
  if (latencies.empty()) {
    std::printf("%s: none measured\n", what);
    return;
  }
  std::sort(latencies.begin(), latencies.end());
  auto at = [&](double fraction) {
    const size_t index =
        std::min(latencies.size() - 1, size_t(fraction * double(latencies.size() - 1) + 0.5));
    return latencies[index] / 1e6;
  };
  std::printf("%s: median %.3f ms, p99 %.3f ms, max %.3f ms (%zu frames)\n", what, at(0.5), at(0.99),
              latencies.back() / 1e6, latencies.size());
}

struct Playback {
  std::vector<long long> fromReady;  // picture ready in the component -> GetFrame returned it
  // Picture ready -> the start of the player's last GetFrame that found nothing: the frame
  // was not queued yet then, so this much at least was the plug-in's (the rest may be the
  // player's naps, which a busy machine makes longer).
  std::vector<long long> fromReadyToLastMiss;
  std::vector<long long> fromFed;  // PutData of the packet with the frame's time -> GetFrame returned it
  long long firstFrameNs = -1;     // GetFrame's return of the first frame
  uint64_t frames = 0;
  uint64_t unmatched = 0;  // frames whose time no packet had, or whose ready time is gone
};

}  // namespace

int RunPaced(const PacedOptions& options) {
  std::string error;
  LoadedStream stream;
  if (!LoadStream(options.input, options.records, &stream, &error)) return Fail(error);
  const auto& [demuxer, records, packets] = stream;
  const Rational frameRate = demuxer->info().frameRate;
  const double rate = options.rate > 0 ? options.rate : double(frameRate.num) / std::max(1, frameRate.den);
  if (!(rate > 0)) return Fail("the stream has no frame rate; give one with --rate");

  PluginHost host;
  if (!host.Open(options.host, options.machine, records.description.fourcc, &error)) return Fail(error);
  if (!ApplyRuntimeModel(options.model)) return Fail("this build of the runtime has no model backend");

  const unsigned long long workerCpuAtStart = winapi_started_threads_cpu_ns();
  uint32_t code = 0;
  std::unique_ptr<DecoderSession> session = DecoderSession::Create(*host.descriptor, records, &code);
  if (!session) {
    std::fprintf(stderr, "qdx-play: refused: %s\n", DescribeHostError(code).c_str());
    return kExitRefused;
  }
  std::this_thread::sleep_for(kIdleWatch);
  const unsigned long long idleCpuNs = winapi_started_threads_cpu_ns() - workerCpuAtStart;

  // Which packet each time came from, and when it was handed over.
  std::unordered_map<int64_t, size_t> packetOfTime;
  for (size_t i = 0; i < packets.size(); ++i) packetOfTime.emplace(packets[i].time, i);
  std::vector<std::atomic<long long>> fedNs(packets.size());
  const long firstPicture = amfrt_stat(AMFRT_STAT_PICTURES_OUTPUT);

  Playback playback;
  std::atomic<bool> ended{false};
  std::thread player([&] {
    long long lastMissNs = 0;
    for (;;) {
      const bool endedBefore = ended.load();
      const long long askedNs = NowNs();
      const DecodedFrame* frame = session->NextFrame();
      if (!frame) {
        if (endedBefore) return;  // every frame was queued before the end of the stream returned
        lastMissNs = askedNs;
        std::this_thread::sleep_for(kPlayerPoll);
        continue;
      }
      const long long now = NowNs();
      if (playback.firstFrameNs < 0) playback.firstFrameNs = now;
      const long long ready = amfrt_output_ready_ns(firstPicture + long(playback.frames++));
      const auto packet = packetOfTime.find(frame->pts);
      if (ready < 0 || packet == packetOfTime.end()) {
        ++playback.unmatched;
        continue;
      }
      playback.fromReady.push_back(now - ready);
      playback.fromReadyToLastMiss.push_back(std::max(0LL, lastMissNs - ready));
      playback.fromFed.push_back(now - fedNs[packet->second].load());
    }
  });

  const unsigned long long workerCpuBefore = winapi_started_threads_cpu_ns();
  const Clock::time_point start = Clock::now();
  const auto period = std::chrono::duration<double>(1.0 / rate);
  bool refused = false;
  for (size_t i = 0; i < packets.size() && !refused; ++i) {
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(period * double(i)));
    fedNs[i] = NowNs();
    refused = !session->Feed(packets[i]);
  }
  std::this_thread::sleep_until(start +
                                std::chrono::duration_cast<Clock::duration>(period * double(packets.size())));
  const bool endAccepted = session->EndOfStream();
  ended = true;
  player.join();
  session.reset();
  const unsigned long long playingCpuNs = winapi_started_threads_cpu_ns() - workerCpuBefore;
  if (refused) return Fail("the plug-in turned a packet away");
  if (!endAccepted) return Fail("the plug-in refused the end of the stream");

  std::printf("%s %dx%d, %zu packets paced at %.3f a second, %s\n", CodecName(demuxer->info().codec),
              demuxer->info().width, demuxer->info().height, packets.size(), rate,
              options.model.enabled ? options.model.Describe().c_str() : "libavcodec backend");
  std::printf("the player asks for a frame every %lld us while none is there\n",
              static_cast<long long>(kPlayerPoll.count()));
  PrintLatencies("picture ready in the component -> GetFrame returned it", playback.fromReady);
  PrintLatencies("  of which the plug-in's at least (ready -> the player's last look that found none)",
                 playback.fromReadyToLastMiss);
  PrintLatencies("PutData of its packet -> GetFrame returned it", playback.fromFed);
  if (playback.firstFrameNs >= 0 && !packets.empty()) {
    std::printf("first packet -> first frame: %.3f ms", (playback.firstFrameNs - fedNs[0].load()) / 1e6);
    if (!playback.fromReady.empty() && playback.unmatched == 0)
      std::printf(" (the last %.3f ms of it from the picture's leaving the component)",
                  playback.fromReady[0] / 1e6);
    std::printf("\n");
  }
  std::printf(
      "processor time of the plug-in's threads: %.1f us in %lld ms fed nothing; %.2f us a picture while "
      "playing\n",
      idleCpuNs / 1000.0, static_cast<long long>(std::chrono::milliseconds(kIdleWatch).count()),
      playback.frames ? playingCpuNs / 1000.0 / double(playback.frames) : 0.0);
  std::printf("%llu frames of %zu packets", static_cast<unsigned long long>(playback.frames), packets.size());
  if (playback.unmatched)
    std::printf(", %llu without a ready time or packet", (unsigned long long)playback.unmatched);
  std::printf("\n");
  return kExitOk;
}

}  // namespace qdxplay
