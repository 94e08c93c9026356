// Fuzzes the whole plug-in as a host drives it, over the runtime stand-in's model backend
// (one synthetic picture per buffer the component is given). The input chooses the stream
// type from the catalogue, the host's device, the picture size, the codec configuration, the
// component's queue and pool sizes and, now and then, a fault script of the runtime; then a
// sequence of host calls: PutData with packets of fuzzed bytes and lengths (for H.264 the
// plug-in cuts them into access units wherever their start codes fall), GetFrame, Reset, the
// end of the stream and LastError; then Destroy. Besides memory errors and
// undefined behaviour (the sanitizers), every run checks:
// - each frame as qdx-play checks it: its record, its time (the smallest time waiting at some
//   moment when the plug-in could have stamped it) and its side data (the packet index that
//   qdx-play's packets carry); once a scripted fault has come, its record alone;
// - no host call hangs (libFuzzer's -timeout);
// - after Destroy no object of the AMF runtime and no Direct3D surface or texture is left.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "boundary/entry_points.h"
#include "decoder_session.h"
#include "frame_checks.h"
#include "host_setup.h"
#include "machine_setup.h"
#include "sim/amfrt/amfrt_control.h"
#include "winapi_d3d_control.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

using qdxplay::HostDevice;

void Check(bool condition, const std::string& what) {
  if (condition) return;
  std::fprintf(stderr, "plug-in check failed: %s\n", what.c_str());
  std::abort();
}

// Results that a runtime call may be scripted to give: plain failure, and the codes that the
// plug-in treats in a way of their own.
constexpr int kFaultResults[] = {1, 3, 23, 24, 25, 35, 44};

struct FaultScript {
  bool active = false;
  std::string method;
  long nthCall = 0;
  long repeat = 0;
};

// Methods left out of fault scripts. The plane's sizes: scripted, they give numbers that no
// runtime gives for a surface (a pitch below the width), which the plug-in hands on as the
// runtime's own. The runtime's entry points: the plug-in binds the runtime once in the
// process, before the first input (LLVMFuzzerInitialize), so that inputs do not depend on
// the ones run before them.
bool LeftOutOfFaults(const std::string& method) {
  return method == "AMFPlane::GetWidth" || method == "AMFPlane::GetHeight" ||
         method == "AMFPlane::GetHPitch" || method == "AMFInit" || method == "AMFQueryVersion";
}

// A fault on a few calls of one runtime method. Never on every call from some point on: a
// component that says it is full for ever would keep any host's PutData waiting for room.
FaultScript AddFault(FuzzedDataProvider& input) {
  FaultScript fault;
  std::vector<std::string> methods;
  for (int i = 0; amfrt_method_name(i); ++i)
    if (!LeftOutOfFaults(amfrt_method_name(i))) methods.push_back(amfrt_method_name(i));
  fault.method = methods[input.ConsumeIntegralInRange<size_t>(0, methods.size() - 1)];
  fault.nthCall = input.ConsumeIntegralInRange<long>(1, 40);
  fault.repeat = input.ConsumeIntegralInRange<long>(1, 4);
  const int result = input.PickValueInArray(kFaultResults);
  const bool nullObject = input.ConsumeBool();
  Check(amfrt_fault_add(fault.method.c_str(), fault.nthCall, fault.repeat, result, nullObject) == 0,
        "fault script");
  fault.active = true;
  return fault;
}

// Whether a scripted call has come: from then on frames may be lost or come without the
// times and side data that the rules give (a picture that the runtime failed to hand out, a
// surface that GetFrame could not lend, a Reset whose flush failed and so closed the decoder).
bool Fired(const FaultScript& fault) {
  return fault.active && amfrt_call_count(fault.method.c_str()) >= fault.nthCall;
}

std::vector<uint8_t> PacketBytes(FuzzedDataProvider& input) {
  std::vector<uint8_t> bytes;
  // A start code and a NAL unit header now and then, so that H.264 packets hold units to cut.
  if (input.ConsumeBool()) {
    bytes = {0, 0, 1};
    bytes.push_back(input.ConsumeIntegral<uint8_t>());
  }
  const std::vector<uint8_t> rest = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 512));
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  return bytes;
}

bool Verbose() {
  static const bool verbose = std::getenv("QDX_FUZZ_VERBOSE") != nullptr;
  return verbose;
}

// With QDX_FUZZ_VERBOSE set, the host's calls, for a finding's report.
template <typename... Args>
void Trace(const char* format, Args... args) {
  if (!Verbose()) return;
  // Without arguments the text is written as it is: clang refuses a format that is not a
  // literal when nothing follows it.
  if constexpr (sizeof...(args) == 0)
    std::fputs(format, stderr);
  else
    std::fprintf(stderr, format, args...);
  std::fputc('\n', stderr);
}

class HostRun {
 public:
  HostRun(qdxplay::DecoderSession* session, uint32_t frameKind, const FaultScript& fault)
      : session_(*session), checks_(frameKind), fault_(fault) {}

  void Feed(FuzzedDataProvider& input) {
    if (endOfStream_) Reset();  // a host goes on after the end by seeking
    qdxplay::HostPacket packet;
    packet.bytes = PacketBytes(input);
    if (packet.bytes.empty()) return;  // an empty packet is the end of the stream
    packet.time = input.ConsumeBool() ? nextTime_ : input.ConsumeIntegralInRange<int64_t>(-1000, 1000);
    nextTime_ = packet.time + 1;
    packet.index = nextIndex_++;
    checks_.Fed(packet.time, packet.index);
    Trace("feed %lld (#%llu, %zu bytes)", (long long)packet.time, (unsigned long long)packet.index,
          packet.bytes.size());
    // A packet turned away leaves its time behind or not, by how far it came: the times of
    // later frames are then not known.
    if (!session_.Feed(packet)) checkTimes_ = false;
    if (Fired(fault_)) checkTimes_ = false;
  }

  void TakeFrames(size_t most) {
    for (size_t taken = 0; taken < most; ++taken) {
      const DecodedFrame* frame = session_.NextFrame();
      if (!frame) return;
      Trace("frame %lld", (long long)frame->pts);
      if (Fired(fault_)) checkTimes_ = false;
      std::string problem;
      const bool passes =
          checkTimes_ ? checks_.Check(*frame, &problem) : checks_.CheckRecord(*frame, &problem);
      Check(passes, "frame " + std::to_string(frames_) + ": " + problem);
      ++frames_;
    }
  }

  void Reset() {
    Trace("reset");
    session_.Reset();
    checks_.Reset();
    endOfStream_ = false;
  }

  void EndOfStream() {
    Trace("end of stream");
    if (!session_.EndOfStream() || Fired(fault_)) checkTimes_ = false;
    endOfStream_ = true;
  }

 private:
  qdxplay::DecoderSession& session_;
  qdxplay::FrameChecks checks_;
  const FaultScript& fault_;
  bool checkTimes_ = true;
  bool endOfStream_ = false;
  int64_t nextTime_ = 0;
  uint64_t nextIndex_ = 0;
  uint64_t frames_ = 0;
};

void RunCalls(FuzzedDataProvider& input, qdxplay::DecoderSession* session, uint32_t frameKind,
              const FaultScript& fault) {
  HostRun run(session, frameKind, fault);
  while (input.remaining_bytes() > 0) {
    switch (input.ConsumeIntegralInRange<int>(0, 6)) {
      case 0:
      case 1:
      case 2:
        run.Feed(input);
        break;
      case 3:
        run.TakeFrames(input.ConsumeIntegralInRange<size_t>(1, 8));
        break;
      case 4:
        run.Reset();
        break;
      case 5:
        run.EndOfStream();
        run.TakeFrames(SIZE_MAX);
        break;
      case 6:
        session->LastError();
        break;
    }
  }
  run.EndOfStream();
  run.TakeFrames(SIZE_MAX);
}

void CheckNothingLeft() {
  const long amfObjects = amfrt_live_objects(nullptr);
  const WinapiD3DLiveObjects d3d = winapi_d3d_live_objects();
  Check(amfObjects == 0 && d3d.surfaces9 == 0 && d3d.textures11 == 0,
        "after Destroy: " + std::to_string(amfObjects) + " AMF objects, " + std::to_string(d3d.surfaces9) +
            " Direct3D 9 surfaces, " + std::to_string(d3d.textures11) + " Direct3D 11 textures");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The host codec library's libavcodec reports every damaged configuration it probes.
  av_log_set_level(AV_LOG_QUIET);
  // The first decoder of the process binds the runtime: an empty input makes one.
  LLVMFuzzerTestOneInput(nullptr, 0);
  return 0;
}

// Set QDX_FUZZ_VERBOSE to see what an input sets up (for a finding's report).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const DecoderDescriptor* catalogue = GetDecoderCatalogue();
  int types = 0;
  while (catalogue[types].fourcc) ++types;
  const DecoderDescriptor& descriptor = catalogue[input.ConsumeIntegralInRange<int>(0, types - 1)];

  qdxplay::HostOptions hostOptions;
  hostOptions.device = HostDevice(input.ConsumeIntegralInRange<int>(0, 2));
  hostOptions.log = Verbose();
  std::string error;
  std::unique_ptr<qdxplay::HostEnvironment> host = qdxplay::HostEnvironment::Create(hostOptions, &error);
  Check(host != nullptr, "host device: " + error);
  qdxplay::DescribeMachine(qdxplay::MachineOptions{}, host->d3d9(), host->d3d11());

  amfrt_reset();
  Check(amfrt_set_backend(AMFRT_BACKEND_MODEL) == 0, "model backend");
  amfrt_set_input_queue_size(input.ConsumeIntegralInRange<int>(1, 16));
  amfrt_set_output_pool_size(input.ConsumeIntegralInRange<int>(1, 16));
  const FaultScript fault = input.ConsumeIntegralInRange<int>(0, 3) == 0 ? AddFault(input) : FaultScript{};

  qdxplay::HostStreamRecords records;
  records.description.fourcc = descriptor.fourcc;
  records.description.width = input.ConsumeIntegralInRange<uint32_t>(0, 96);
  records.description.height = input.ConsumeIntegralInRange<uint32_t>(0, 96);
  if (input.ConsumeBool()) records.description.depthCode = records.description.depthCode2 = 30;
  records.configuration = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 128));

  if (Verbose()) {
    std::fprintf(stderr,
                 "fourcc %.4s, device %d, %ux%u, depth %u, configuration %zu bytes, fault %s %ld+%ld\n",
                 reinterpret_cast<const char*>(&descriptor.fourcc), int(hostOptions.device),
                 records.description.width, records.description.height, records.description.depthCode,
                 records.configuration.size(), fault.method.c_str(), fault.nthCall, fault.repeat);
  }
  uint32_t errorCode = 0;
  if (std::unique_ptr<qdxplay::DecoderSession> session =
          qdxplay::DecoderSession::Create(descriptor, records, &errorCode))
    RunCalls(input, session.get(), host->frameKind(), fault);
  CheckNothingLeft();
  return 0;
}
