// Run by the runner from a copy of the program's directory without amfrt64.dll, as on a
// machine without AMD's runtime: every Create fails with HostError::kDecoderInitFailed once the
// adapter passes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/host_errors.h"
#include "plugin_fixture.h"
#include "stream_input.h"

namespace qdx::wintest {
namespace {

using ::testing::Contains;

class MissingRuntime : public PluginFixture, public ::testing::WithParamInterface<SharedDevice> {};

TEST_P(MissingRuntime, CreateFailsAsInitialisationFailed) {
  HMODULE runtime = LoadLibraryW(L"amfrt64.dll");
  ASSERT_EQ(runtime, nullptr) << "amfrt64.dll is there; the runner runs this test without it";

  ShareDevice(GetParam());
  const auto desc = DescribeStream(kFourccMPV2, 64, 32);
  const Creation creation = Create(*desc);
  EXPECT_EQ(creation.decoder, nullptr);
  EXPECT_EQ(creation.errorOut, HostError::kDecoderInitFailed);
  const std::vector<std::string> log = Log();
  EXPECT_THAT(log, Contains("CAMFDecoder::Init g_AMFFactory.Init err:0x00000001"));
  EXPECT_THAT(log, Contains("CAMFDecoder::Init g_AMFFactory.Init err"));
  EXPECT_THAT(log, Contains("[qdx_amd.dll] Create AMD Decoder Failed"));
}

INSTANTIATE_TEST_SUITE_P(Devices, MissingRuntime, ::testing::Values(SharedDevice::None, SharedDevice::D3D11),
                         [](const ::testing::TestParamInfo<SharedDevice>& info) {
                           return std::string(SharedDeviceName(info.param));
                         });

}  // namespace
}  // namespace qdx::wintest
