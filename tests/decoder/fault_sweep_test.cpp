// A fault at every AMF call of a create-decode-reset-destroy cycle, one at a time: the
// instance may refuse, drop pictures or log errors, but it never crashes, never hangs and
// never leaks (the runtime's live objects are back to 0 after each cycle; LeakSanitizer
// checks the rest in the sanitizer build).
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <set>

#include "decoder_fixture.h"
#include "stream_records.h"
#include "winapi_d3d_control.h"

namespace decoder_test {
namespace {

constexpr auto kCycleLimit = std::chrono::seconds(20);

struct Road {
  const char* name;
  uint32_t fourcc;
  HostDevice device;
};

const Road kRoads[] = {
    {"H264OnD3D11", kFourccH264, HostDevice::kD3D11},
    {"Mpeg2OnD3D9", kFourccMPV2, HostDevice::kD3D9},
};

// Methods that hand out an object: they also fail by giving none with AMF_OK.
const std::set<std::string> kObjectMethods = {
    "AMFFactory::CreateContext", "AMFFactory::CreateComponent", "AMFContext::AllocBuffer",
    "AMFContext::AllocSurface",  "AMFComponent::QueryOutput",   "AMFComponent::GetCaps",
    "AMFData::QueryInterface",
};

void DrainFrames(CAMFDecoder* decoder) {
  while (decoder->GetFrame()) {
  }
}

// The whole life of one instance, as a host drives it.
void RunCycle(const Road& road) {
  const StreamDescription desc = ModelStream(road.fourcc);
  const ConfigSet config(road.fourcc == kFourccH264 ? H264AccessUnitFor(100) : PayloadFor(100, 8));
  CAMFDecoder* decoder = new CAMFDecoder();
  if (decoder->Init(&desc, config.get())) {
    auto feed = [&](int first, int count) {
      for (int i = first; i < first + count; ++i) {
        Packet packet(road.fourcc == kFourccH264 ? H264AccessUnitFor(i) : PayloadFor(i), i);
        decoder->PutData(packet.get());
        DrainFrames(decoder);
      }
    };
    feed(0, 5);
    decoder->Reset();
    feed(5, 3);
    decoder->PutData(nullptr);
    DrainFrames(decoder);
    decoder->Close();
  }
  delete decoder;
}

class FaultSweepTest : public DecoderTest, public ::testing::WithParamInterface<Road> {
 protected:
  void ResetRuntime() {
    amfrt_reset();
    ASSERT_EQ(amfrt_set_backend(AMFRT_BACKEND_MODEL), 0);
  }

  // Runs a cycle on a thread of its own, so that a hang fails the test instead of the suite.
  void RunBoundedCycle(const std::string& what) {
    std::future<void> cycle = std::async(std::launch::async, [] { RunCycle(GetParam()); });
    if (cycle.wait_for(kCycleLimit) != std::future_status::ready) {
      std::fprintf(stderr, "cycle with %s did not end within %lld s\n", what.c_str(),
                   static_cast<long long>(kCycleLimit.count()));
      std::abort();  // the hung cycle still uses the instance: nothing sound is left to do
    }
    cycle.get();
    EXPECT_EQ(amfrt_live_objects(nullptr), 0) << what;
    const WinapiD3DLiveObjects d3d = winapi_d3d_live_objects();
    EXPECT_EQ(d3d.surfaces9 + d3d.textures11, 0u) << what;
  }
};

TEST_P(FaultSweepTest, EveryCallFailingOnceEndsCleanly) {
  UseMachine([] {
    Machine machine;
    machine.device = GetParam().device;
    return machine;
  }());
  ResetRuntime();
  RunBoundedCycle("no fault");
  std::map<std::string, long> calls;
  for (int i = 0; const char* name = amfrt_method_name(i); ++i) calls[name] = amfrt_call_count(name);
  // The cycle reached the component's input and output and the copies.
  ASSERT_GT(calls["AMFComponent::SubmitInput"], 0);
  ASSERT_GT(calls["AMFComponent::QueryOutput"], 0);
  ASSERT_GT(calls["AMFContext::AllocSurface"], 0);

  for (const auto& [method, count] : calls) {
    if (count <= 0) continue;
    // The first calls and the last one; counts that depend on timing may fall short of the
    // last, which then simply does not fire.
    for (long nth : std::set<long>{1, 2, count}) {
      if (nth > count) continue;
      struct Variant {
        int result;
        bool nullObject;
      };
      std::vector<Variant> variants = {{amf::AMF_FAIL, false}};
      if (kObjectMethods.count(method)) variants.push_back({amf::AMF_OK, true});
      for (const Variant& variant : variants) {
        ResetRuntime();
        AddFault(method.c_str(), nth, variant.result, variant.nullObject);
        RunBoundedCycle(method + " call " + std::to_string(nth) +
                        (variant.nullObject ? " giving no object" : ""));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, FaultSweepTest, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace decoder_test
