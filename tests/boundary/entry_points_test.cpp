// Create, LastError, RequiredMemoryMB and Destroy on real decoder instances, with the GPU
// memory admission that Create applies after a successful initialisation.
#include <gtest/gtest.h>

#include <string>

#include "boundary/entry_points.h"
#include "decoder_fixture.h"
#include "decoder_log.h"
#include "gpusurvey_control.h"
#include "host_control.h"
#include "platform/host_errors.h"
#include "stream_records.h"

namespace {

using decoder_test::CountOf;
using decoder_test::Description;
using decoder_test::HostDevice;
using decoder_test::Machine;

constexpr int64_t kMB = 0x100000;
// A marker put in out-parameters before a call; finding it afterwards shows that nothing was
// written.
constexpr uint32_t kUntouched = 0xA5A5A5A5u;
const char kCreateFailed[] = "[qdx_amd.dll] Create AMD Decoder Failed";

class EntryPointTest : public decoder_test::DecoderTest {
 protected:
  CAMFDecoder* CreateStream(uint32_t width, uint32_t height, uint32_t* errorOut) {
    // The tests vary just the picture size and the host, so the codec is fixed and the other
    // pointers stay null. errorOut may be null too.
    const StreamDescription desc = Description(kFourccMPV2, width, height);
    return Create(&desc, nullptr, nullptr, nullptr, errorOut);
  }
  // The lines that the memory admission writes.
  std::vector<std::string> MemoryLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : Log())
      if (line.find("GPU available memory") != std::string::npos) lines.push_back(line);
    return lines;
  }
};

TEST_F(EntryPointTest, RefusedInitialisationStoresTheCodeLogsAndReturnsNull) {
  Machine nvidia;
  nvidia.vendorId = 0x10DE;
  nvidia.adapterName = "NVIDIA GeForce RTX 3060";
  UseMachine(nvidia);

  uint32_t code = kUntouched;
  EXPECT_EQ(CreateStream(1920, 1080, &code), nullptr);
  EXPECT_EQ(code, HostError::kAdapterRefused);
  EXPECT_EQ(CountOf(Log(), kCreateFailed), 1u);
  EXPECT_TRUE(MemoryLines().empty()) << "a failed initialisation never reaches the memory test";

  // Without this the line logged by the first attempt would still be counted, and the count below
  // would be 2.
  ClearLog();
  EXPECT_EQ(CreateStream(1920, 1080, nullptr), nullptr) << "the same without an error out-parameter";
  EXPECT_EQ(CountOf(Log(), kCreateFailed), 1u);
}

TEST_F(EntryPointTest, CreatedInstanceAnswersQueriesAndIsDestroyed) {
  uint32_t code = kUntouched;
  CAMFDecoder* decoder = CreateStream(1920, 1080, &code);
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(code, kUntouched) << "a successful Create does not write the out-parameter";
  uint32_t lastError = kUntouched;
  // LastError returns 1 when it has stored a code and 0 when it had nowhere to store one, so the
  // return value is not the error itself.
  EXPECT_EQ(LastError(decoder, &lastError), 1);
  EXPECT_EQ(lastError, 0u);
  EXPECT_EQ(LastError(decoder, nullptr), 0);
  // This is the figure for 1920x1080 that the admission cases below use as their limit.
  EXPECT_EQ(RequiredMemoryMB(decoder), 240);
  EXPECT_EQ(CountOf(Log(), kCreateFailed), 0u);
  Destroy(decoder);  // the fixture then checks that nothing of it is left alive
}

// One host and survey answer with the expected outcome. The two byte counts are added before they
// are compared with the need of a width x height stream.
struct AdmissionCase {
  const char* name;
  HostDevice device;
  int result;  // GpuSurvey's result
  int64_t firstBytes, secondBytes;
  uint32_t width, height;
  bool admitted;
  const char* line;  // the memory line, or null for none
};

class MemoryAdmissionTest : public EntryPointTest, public ::testing::WithParamInterface<AdmissionCase> {};

TEST_P(MemoryAdmissionTest, AdmitsOrRefuses) {
  const AdmissionCase& c = GetParam();
  Machine machine;
  machine.device = c.device;
  UseMachine(machine);
  // The answer has to be in place before Create, which makes the query while it runs.
  qdx::gpusurvey::SetAnswer({c.result, c.firstBytes, c.secondBytes});

  uint32_t code = kUntouched;
  CAMFDecoder* decoder = CreateStream(c.width, c.height, &code);
  EXPECT_EQ(decoder != nullptr, c.admitted);
  // A refusal for lack of memory gives null but leaves the code alone, unlike a refused
  // initialisation, which stores one.
  EXPECT_EQ(code, kUntouched) << "the memory admission never writes the out-parameter";
  EXPECT_EQ(MemoryLines(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
  EXPECT_EQ(CountOf(Log(), kCreateFailed), 0u);
  // In the refused cases decoder is null here, so this also relies on Destroy accepting null.
  Destroy(decoder);
}

// The limit is inclusive: 240 MB passes for 1920x1080 and 239 MB does not. In the sum case
// 536870912 + 536870911 = 1073741823 bytes, one short of 1024 MB, so 1023 is logged. Going from
// 1080 to 1088 rows raises the need from 240 to 480 MB, which 400 + 79 = 479 misses. At 4096x2160
// the need is -1, so even 1 MB passes. A non-zero survey result, or no host device, admits the
// stream without a memory line.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryAdmissionTest,
    ::testing::Values(
        AdmissionCase{"OneMBShort", HostDevice::kD3D11, 0, 239 * kMB, 0, 1920, 1080, false,
                      "[qdx_amd.dll] ERROR: GPU available memory is : 239 MB, required: 240 MB"},
        AdmissionCase{"JustEnough", HostDevice::kD3D11, 0, 240 * kMB, 0, 1920, 1080, true,
                      "[qdx_amd.dll] GPU available memory is : 240 MB, required: 240 MB"},
        AdmissionCase{"CountsAreAddedAndTheFractionDropped", HostDevice::kD3D9, 0, 536870912, 536870911, 1920,
                      1080, true, "[qdx_amd.dll] GPU available memory is : 1023 MB, required: 240 MB"},
        AdmissionCase{"TallerThan1080NeedsTheNextBand", HostDevice::kD3D11, 0, 400 * kMB, 79 * kMB, 1920,
                      1088, false, "[qdx_amd.dll] ERROR: GPU available memory is : 479 MB, required: 480 MB"},
        AdmissionCase{"AboveUhdHasNoEstimate", HostDevice::kD3D11, 0, kMB, 0, 4096, 2160, true,
                      "[qdx_amd.dll] GPU available memory is : 1 MB, required: -1 MB"},
        AdmissionCase{"FailedQueryMakesNoTest", HostDevice::kD3D11, 5, 0, 0, 1920, 1080, true, nullptr},
        AdmissionCase{"NoHostDeviceMakesNoQuery", HostDevice::kNone, 0, 0, 0, 1920, 1080, true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// With both devices present the Direct3D 9 one must not be queried at all; it is asked when it is
// the sole device.
TEST_F(EntryPointTest, MemoryIsAskedOfTheDirect3D11DeviceFirst) {
  struct Case {
    HostDevice device;
    unsigned d3d9Calls, d3d11Calls;
  } cases[] = {{HostDevice::kBoth, 0, 1},
               {HostDevice::kD3D9, 1, 0},
               {HostDevice::kD3D11, 0, 1},
               {HostDevice::kNone, 0, 0}};
  for (const Case& c : cases) {
    Machine machine;
    machine.device = c.device;
    UseMachine(machine);
    // Clears the counters so that queries of the previous case are not added to this one.
    qdx::gpusurvey::Reset();
    // What Create returns does not matter here, since the queries it made are what is checked; the
    // instance is destroyed at once so that none is left for the next case.
    Destroy(CreateStream(1280, 720, nullptr));
    const qdx::gpusurvey::Queries seen = qdx::gpusurvey::SeenQueries();
    EXPECT_EQ(seen.d3d9Calls, c.d3d9Calls);
    EXPECT_EQ(seen.d3d11Calls, c.d3d11Calls);
    // The device pointer is compared as well as the count, so a query on some other device fails,
    // and a device that was not asked must show as null.
    EXPECT_EQ(seen.lastD3D9Device, c.d3d9Calls ? d3d9() : nullptr);
    EXPECT_EQ(seen.lastD3D11Device, c.d3d11Calls ? d3d11() : nullptr);
  }
}

}  // namespace
