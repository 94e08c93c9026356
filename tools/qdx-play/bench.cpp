/*
 * Times one stream decoded by the plug-in and by a reference decoder in alternating rounds, and
 * prints how they compare. RunBench demuxes the file once, opens the host, sets up the runtime and
 * then has PluginPass and either ComponentPass or LibavcodecPass fill a PassResult from the same
 * packets. The counters behind RuntimeCounts and WaitCounts run on from pass to pass, so a stretch
 * of work is measured as the difference of two readings. Totals and FeedingCounts sum the passes,
 * while the closing ratio is the median of the rounds. The exit code depends on the frame counts,
 * not on the speed.
 */
#include "bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "component_pass.h"
#include "cpu_pinning.h"
#include "decode.h"
#include "decoder_session.h"
#include "demuxer.h"
#include "host_error_text.h"
#include "host_packets.h"
#include "libavcodec_decoder.h"
#include "loaded_stream.h"
#include "plugin_host.h"
#include "sim/amfrt/amfrt_control.h"
#include "thread_cpu.h"
#include "winapi_control.h"
#include "winapi_d3d_control.h"

namespace qdxplay {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// What the runtime stand-in counted during one stretch of a pass.
struct RuntimeCounts {
  long submits = 0;
  long queries = 0;
  long pictures = 0;

  static RuntimeCounts Now() {
    // The values go to the fields by position, so their order has to stay submits, queries,
    // pictures.
    return {amfrt_call_count("AMFComponent::SubmitInput"), amfrt_call_count("AMFComponent::QueryOutput"),
            amfrt_stat(AMFRT_STAT_PICTURES_OUTPUT)};
  }
  // The later reading stands on the left: 150 submits now minus 100 before gives 50 for the
  // stretch between them.
  RuntimeCounts operator-(const RuntimeCounts& earlier) const {
    return {submits - earlier.submits, queries - earlier.queries, pictures - earlier.pictures};
  }
};

// What the Win32 layer counted of the waits with a time-out: in a plug-in pass, the waits of
// the handshake between PutData and the plug-in's worker (the worker's waits on its timer
// count as woken when the timer ends them).
struct WaitCounts {
  unsigned long long timed = 0;
  unsigned long long runOut = 0;  // ended by their time-out, not by a signal

  static WaitCounts Now() { return {winapi_timed_wait_count(), winapi_timed_waits_run_out()}; }
  // As with RuntimeCounts, the later reading is the left operand; the fields are unsigned, so the
  // other way round would wrap to huge values.
  WaitCounts operator-(const WaitCounts& earlier) const {
    return {timed - earlier.timed, runOut - earlier.runOut};
  }
};

// What happened while packets were fed: the steady state, the end-of-stream drain left out.
struct FeedingCounts {
  uint64_t slowPutData = 0;  // PutData calls that lasted a wait's 30 ms or longer
  RuntimeCounts runtime;     // the runtime's calls and pictures
  WaitCounts waits;

  // Sums the raw counts, so that RunOutPerPicture on the sum weighs each pass by its pictures: 10
  // waits run out over 100 pictures and none over 300 give 10 / 400 = 0.025, not the 0.05 that
  // averaging the two passes would give.
  void Add(const FeedingCounts& other) {
    slowPutData += other.slowPutData;
    runtime.submits += other.runtime.submits;
    runtime.queries += other.runtime.queries;
    runtime.pictures += other.runtime.pictures;
    waits.timed += other.waits.timed;
    waits.runOut += other.waits.runOut;
  }
  // The divisor is the pictures put out during feeding only. A short stream may deliver them all
  // in the drain, and the result is then 0 instead of a division by zero.
  double RunOutPerPicture() const {
    return runtime.pictures > 0 ? double(waits.runOut) / runtime.pictures : 0.0;
  }
};

// PluginPass and LibavcodecPass count up from what is already in here, so each pass needs a fresh
// object. After a failed pass the contents are partial and RunBench drops them.
struct PassResult {
  uint64_t frames = 0;
  double seconds = 0;
  FeedingCounts feeding;     // plug-in passes only
  uint64_t workerCpuNs = 0;  // plug-in passes: the threads that the plug-in started
  uint64_t hostCpuNs = 0;    // plug-in passes: the host's thread, in the plug-in's calls
  uint64_t engineCpuNs = 0;  // plug-in passes: the device's copy engine, the GPU's part
};

// Both the count of slow calls in PluginPass and the figure in the printed summary come from this
// constant, so the two cannot drift apart.
constexpr auto kWaitLimit = std::chrono::milliseconds(30);

// Decodes all packets through a new plug-in session: each packet is fed, the frames that are ready
// are taken at once, and the rest follow after EndOfStream. Returns false with *error set when the
// session is refused or a packet is turned away.
bool PluginPass(const DecoderDescriptor& descriptor, const HostStreamRecords& records,
                const std::vector<HostPacket>& packets, const std::optional<CpuPlan>& plan,
                PassResult* result, std::string* error) {
  // Before the decoder is made, so that the threads it starts keep off the decoding processor.
  std::optional<ThreadPin> pin;
  if (plan) pin.emplace(plan->others);
  // These two readings come before Create, so processor time that the plug-in's threads and the
  // copy engine spend during setup is included. The wall clock and the host's processor time start
  // only after Create.
  const uint64_t workerCpuBefore = winapi_started_threads_cpu_ns();
  const uint64_t engineCpuBefore = winapi_d3d_copy_engine_cpu_ns();
  uint32_t code = 0;
  std::unique_ptr<DecoderSession> session = DecoderSession::Create(descriptor, records, &code);
  if (!session) {
    *error = "refused: " + DescribeHostError(code);
    return false;
  }
  // Read after Create, so that calls and waits during setup do not count as feeding.
  const RuntimeCounts before = RuntimeCounts::Now();
  const WaitCounts waitsBefore = WaitCounts::Now();
  const Clock::time_point start = Clock::now();
  const uint64_t hostCpuBefore = ThreadCpuNs();
  for (const HostPacket& packet : packets) {
    // Only the Feed call lies between this and the check below; the time spent taking frames does
    // not make a packet slow.
    const Clock::time_point putStart = Clock::now();
    if (!session->Feed(packet)) {
      *error = "the plug-in turned packet " + std::to_string(packet.index) + " away";
      return false;
    }
    if (Clock::now() - putStart >= kWaitLimit) ++result->feeding.slowPutData;
    while (session->NextFrame()) ++result->frames;
  }
  // Both differences have to be taken before EndOfStream, or the drain's calls and waits would be
  // mixed in. Frames that appear only in the drain therefore count in result->frames but not in
  // feeding.runtime.pictures.
  result->feeding.waits = WaitCounts::Now() - waitsBefore;
  result->feeding.runtime = RuntimeCounts::Now() - before;
  session->EndOfStream();
  while (session->NextFrame()) ++result->frames;
  result->seconds = Seconds(Clock::now() - start);
  // Read while the session is still open, so the host's cost of closing it is left out; the
  // worker's and engine's readings below do include the closing.
  result->hostCpuNs = ThreadCpuNs() - hostCpuBefore;
  session.reset();  // the worker has ended: all its time is counted
  result->workerCpuNs = winapi_started_threads_cpu_ns() - workerCpuBefore;
  result->engineCpuNs = winapi_d3d_copy_engine_cpu_ns() - engineCpuBefore;
  return true;
}

// The runner does its own timing and gives only frames and seconds; the feeding counts and
// processor times of the result stay zero.
bool ComponentPass(ComponentRunner& runner, const std::optional<CpuPlan>& plan, PassResult* result,
                   std::string* error) {
  std::optional<ThreadPin> pin;
  // The calling thread only feeds, so it keeps off the decoding processor, which RunBench has
  // given to the runtime through amfrt_set_decoding_cpu.
  if (plan) pin.emplace(plan->others);
  return runner.Pass(&result->frames, &result->seconds, error);
}

// Decodes the packets with libavcodec on the calling thread and counts the frames without looking
// at them. Opening the decoder lies before the clock, as creating the session does in PluginPass.
bool LibavcodecPass(const VideoStreamInfo& info, int threads, const std::vector<HostPacket>& packets,
                    const std::optional<CpuPlan>& plan, PassResult* result, std::string* error) {
  std::optional<ThreadPin> pin;
  // Here the calling thread does the decoding itself, so it takes the processor that the runtime's
  // decoding thread has in the other passes. A plan exists only with one decoder thread.
  if (plan) pin.emplace(plan->decoding);
  std::unique_ptr<LibavcodecDecoder> decoder =
      LibavcodecDecoder::Open(info, {LibavcodecFlavour::RuntimeStandIn, threads}, error);
  if (!decoder) return false;
  const Clock::time_point start = Clock::now();
  // All ready frames are received before the next packet is sent, because libavcodec may refuse
  // input while its output has not been read.
  for (const HostPacket& packet : packets) {
    if (!decoder->Send(packet.bytes, error)) return false;
    while (decoder->Receive(nullptr)) ++result->frames;
  }
  // An empty packet tells libavcodec that the stream has ended; it then gives out the frames it
  // still held back, for example for reordering. Without it the count would come out short.
  if (!decoder->Send({}, error)) return false;
  while (decoder->Receive(nullptr)) ++result->frames;
  result->seconds = Seconds(Clock::now() - start);
  return true;
}

// What each side's pass does, printed before the rounds, joined from literals: the lines that
// every kind of bench shares are the macros.
#define QDX_BENCH_BOTH_SIDES \
  "both sides: the file read and demuxed once, before the rounds; each pass decodes its packets from " \
  "memory,\n" \
  "  timed from its first packet to its last frame, the decoder opened before and closed after the clock\n"
#define QDX_BENCH_WORKER_COPIES \
  "  the plug-in's worker copies it on the host's device (whose copy of a whole surface shares its\n" \
  "  memory until either side is written: like a GPU's copy, it costs the host's processors next to\n" \
  "  nothing)\n"

// clang-format off
const char kBenchSides[] =
    QDX_BENCH_BOTH_SIDES
    "plug-in:    PutData of each packet (a copy of its bytes, as a host hands it over; H.264 through the\n"
    "  plug-in's access-unit parser) and GetFrame of each frame; amfrt64.dll decodes with libavcodec on\n"
    "  its decoding thread, writes each picture as NV12/P010 into a surface on its writer thread, and\n"
    QDX_BENCH_WORKER_COPIES
    "libavcodec: avcodec_send_packet of the same packets and avcodec_receive_frame of each frame, on\n"
    "  this thread, with the runtime's decoder settings (threads, strict H.264 compliance); no pixels\n"
    "  are touched after decoding\n";

// Shown when the component is the other side but the runtime still decodes with libavcodec, that
// is, againstComponent without the model backend.
const char kComponentBenchSides[] =
    QDX_BENCH_BOTH_SIDES
    "plug-in:    PutData of each packet and GetFrame of each frame; amfrt64.dll decodes with libavcodec on\n"
    "  its decoding thread, writes each picture as NV12/P010 into a surface on its writer thread, and\n"
    QDX_BENCH_WORKER_COPIES
    "component:  the same runtime component fed and drained directly on one thread, without the plug-in:\n"
    "  the buffers that the plug-in would submit, each submitted as soon as the component takes it, each\n"
    "  picture taken as soon as it is there and released uncopied\n";

// Shown whenever the model backend is on, whether or not againstComponent is set.
const char kModelBenchSides[] =
    QDX_BENCH_BOTH_SIDES
    "plug-in:    PutData of each packet and GetFrame of each frame; amfrt64.dll's model backend writes each\n"
    "  picture at memory speed, holds it for its decoding time and writes it as NV12/P010 into a surface;\n"
    QDX_BENCH_WORKER_COPIES
    "component:  the same runtime component fed and drained directly on one thread, without the plug-in:\n"
    "  the buffers that the plug-in would submit (for H.264 the access units that its parser cuts),\n"
    "  each submitted as soon as the component takes it, each picture taken as soon as it is there\n"
    "  and released uncopied\n";
// clang-format on

double Fps(uint64_t frames, double seconds) { return seconds > 0 ? double(frames) / seconds : 0.0; }

// fps() divides all frames by all seconds, so slow passes weigh more than in a mean of rates: 100
// frames in 1 s and 100 in 3 s give 200 / 4 = 50 fps, with a best of 100.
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
  // Sorts its own copy, so the caller's rounds keep their order. At least one value is required.
  // Three ratios 0.9, 1.1, 1.0 give 1.0; four ratios 0.8, 0.9, 1.0, 1.2 give (0.9 + 1.0) / 2 =
  // 0.95.
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

// options.rounds has to be at least 1: it is a divisor below, and the median and the range need
// one ratio. Any setup or pass that fails ends the run through Fail with its message.
int RunBench(const BenchOptions& options) {
  std::string error;
  LoadedStream stream;
  if (!LoadStream(options.input, options.records, &stream, &error)) return Fail(error);
  // These are references into stream, which lives until the function returns, so every pass reads
  // the same packets in memory.
  const std::unique_ptr<Demuxer>& demuxer = stream.demuxer;
  const HostStreamRecords& records = stream.records;
  const std::vector<HostPacket>& packets = stream.packets;
  // Both decoders get the same bytes: the packets as the host hands them to the plug-in, and
  // for H.264 the parameter sets in the same start-code form.
  VideoStreamInfo libavcodecInfo = demuxer->info();
  libavcodecInfo.extradata = records.configuration;

  PluginHost host;
  // The host comes before the component runner, which borrows the Direct3D devices of its
  // environment.
  if (!host.Open(options.host, options.machine, records.description.fourcc, &error)) return Fail(error);
  if (!ApplyRuntimeModel(options.model)) return Fail("this build of the runtime has no model backend");
  // Set before any decoder is opened. LibavcodecPass receives the same number as an argument,
  // which keeps the two sides' thread counts equal.
  amfrt_set_decoder_threads(options.threads);
  // Frame threads are started when a decoder opens and would all share the one processor.
  const std::optional<CpuPlan> plan = options.threads == 1 ? PlanCpus() : std::nullopt;
  // Without a plan the value is -1, so no processor number is handed over.
  amfrt_set_decoding_cpu(plan ? plan->decodingCpu : -1);
  std::unique_ptr<ComponentRunner> component;
  // Opened once and reused in every round, so loading the runtime and cutting H.264 into units
  // stay out of the timed passes. When neither option is set the pointer stays null, and that null
  // selects libavcodec in the rest of the function.
  if (options.model.enabled || options.againstComponent) {
    component =
        ComponentRunner::Open(records, packets, host.environment->d3d9(), host.environment->d3d11(), &error);
    if (!component) return Fail(error);
  }
  const char* const other = component ? "component" : "libavcodec";

  // Temporary strings behind c_str() live until the whole printf call has ended, so the pointers
  // are valid while it prints.
  std::printf("%s %dx%d, %zu packets, %d rounds, %s\n", CodecName(demuxer->info().codec),
              demuxer->info().width, demuxer->info().height, packets.size(), options.rounds,
              options.model.enabled
                  ? options.model.Describe().c_str()
                  : (std::to_string(options.threads) + " decoder thread" + (options.threads == 1 ? "" : "s"))
                        .c_str());
  std::printf("%s", !component              ? kBenchSides
                    : options.model.enabled ? kModelBenchSides
                                            : kComponentBenchSides);
  if (plan) {
    std::printf(
        "placement: both sides decode on processor %d; the plug-in's other threads and the host's feeding\n"
        "  on the %d others\n",
        plan->decodingCpu, CPU_COUNT(&plan->others));
  } else {
    std::printf("placement: threads where the system puts them (%s)\n",
                options.threads == 1 ? "fewer than two processors" : "several decoder threads");
  }

  Totals viaPlugin, viaOther;
  FeedingCounts feeding;  // summed over the plug-in's passes
  uint64_t workerCpuNs = 0, hostCpuNs = 0, engineCpuNs = 0;
  std::vector<double> roundRatios;
  for (int round = 0; round < options.rounds; ++round) {
    // Every other round the other goes first, so that neither always runs on a warmer machine.
    PassResult plugin, reference;
    for (int turn = 0; turn < 2; ++turn) {
      bool ok;
      // An even sum means the plug-in's turn: round 0 runs plug-in then reference, round 1
      // reference then plug-in. With 11 rounds the plug-in goes first in 6 and second in 5.
      if ((round + turn) % 2 == 0) {
        ok = PluginPass(*host.descriptor, records, packets, plan, &plugin, &error);
      } else if (component) {
        ok = ComponentPass(*component, plan, &reference, &error);
      } else {
        ok = LibavcodecPass(libavcodecInfo, options.threads, packets, plan, &reference, &error);
      }
      if (!ok) return Fail(error);
    }
    viaPlugin.Add(plugin);
    viaOther.Add(reference);
    feeding.Add(plugin.feeding);
    workerCpuNs += plugin.workerCpuNs;
    hostCpuNs += plugin.hostCpuNs;
    engineCpuNs += plugin.engineCpuNs;
    const double pluginFps = Fps(plugin.frames, plugin.seconds);
    const double otherFps = Fps(reference.frames, reference.seconds);
    // A reference without a measurable rate gives 0 rather than a division by zero, and that 0
    // stays in the list for the median and the range. Otherwise 95 fps against 100 fps gives 0.95.
    roundRatios.push_back(otherFps > 0 ? pluginFps / otherFps : 0.0);
    std::printf(
        "round %d: plug-in %.1f fps, %s %.1f fps, ratio %.3f; while feeding %llu of %llu timed "
        "waits ran out, %.2f a picture\n",
        round + 1, pluginFps, other, otherFps, roundRatios.back(), plugin.feeding.waits.runOut,
        plugin.feeding.waits.timed, plugin.feeding.RunOutPerPicture());
  }

  // Turns the sums over all rounds into averages for one round.
  const double perRound = 1.0 / options.rounds;
  const long fedPerRound = long(packets.size());
  // The frames a round come from an integer division, exact when each pass yields the same count;
  // a remainder would be dropped.
  std::printf("plug-in     %9.1f fps (best %.1f), %llu frames a round\n", viaPlugin.fps(), viaPlugin.best,
              static_cast<unsigned long long>(viaPlugin.frames / options.rounds));
  std::printf("%-11s %9.1f fps (best %.1f), %llu frames a round\n", other, viaOther.fps(), viaOther.best,
              static_cast<unsigned long long>(viaOther.frames / options.rounds));
  // Submissions beyond the packet count are taken as repeats: 3300 submits in 11 rounds are 300 a
  // round, and with 290 packets that leaves 10. Submits need not match packets one to one, so the
  // figure is held at 0 from below. Queries minus pictures are the queries that brought nothing.
  std::printf(
      "while feeding, a round: %.1f resubmissions after a full input queue, %.1f empty output queries, "
      "%.1f PutData calls of %lld ms or more, %.1f of %.1f timed waits ran out (%.2f a picture)\n",
      std::max(0.0, feeding.runtime.submits * perRound - fedPerRound),
      std::max(0.0, (feeding.runtime.queries - feeding.runtime.pictures) * perRound),
      feeding.slowPutData * perRound, static_cast<long long>(kWaitLimit.count()),
      feeding.waits.runOut * perRound, feeding.waits.timed * perRound, feeding.RunOutPerPicture());
  // The processor times cover the drain too, so they are divided by all frames and not by the
  // pictures of the feeding stretch. 3,000,000 ns over 300 frames are 3000 us / 300 = 10 us a
  // picture.
  if (viaPlugin.frames > 0) {
    const double pictures = double(viaPlugin.frames);
    std::printf(
        "processor time a picture: the plug-in's worker %.2f us, the host's thread in PutData and GetFrame "
        "(with its copy of each packet) %.2f us; the device's copy engine (a GPU's work, on a thread of "
        "its own) %.2f us",
        workerCpuNs / 1000.0 / pictures, hostCpuNs / 1000.0 / pictures, engineCpuNs / 1000.0 / pictures);
    if (component) {
      // Measured after the rounds, so that it cannot disturb them, as an average of 200 copies.
      // Times of -1 mean that a surface could not be allocated.
      const CopyCost copy = component->CopyCpuUs(200);
      std::printf(
          "; the worker's copy of one %ux%u picture alone %.2f us, of which the engine's %.2f us "
          "(whole copies shared until written); a processor's plain copy of its %zu bytes %.2f us",
          records.description.width, records.description.height, copy.workerUs, copy.engineUs, copy.bytes,
          copy.plainUs);
    }
    std::printf("\n");
  }
  // With different frame counts the two sides did not do the same work, so the rates are still
  // printed but the run ends as a failed check.
  if (viaPlugin.frames != viaOther.frames)
    std::printf("frame counts differ: %llu through the plug-in, %llu through %s\n",
                static_cast<unsigned long long>(viaPlugin.frames),
                static_cast<unsigned long long>(viaOther.frames), other);
  // These are iterators into roundRatios, which must not be empty or changed before they are read
  // below.
  const auto [lowest, highest] = std::minmax_element(roundRatios.begin(), roundRatios.end());
  std::printf(
      "ratio of the totals %.3f, of the fastest passes %.3f; of the rounds %.3f to %.3f, their median:\n",
      viaOther.fps() > 0 ? viaPlugin.fps() / viaOther.fps() : 0.0,
      viaOther.best > 0 ? viaPlugin.best / viaOther.best : 0.0, *lowest, *highest);
  std::printf("ratio %.3f\n", Median(roundRatios));
  return viaPlugin.frames == viaOther.frames ? kExitOk : kExitCheckFailed;
}

}  // namespace qdxplay
