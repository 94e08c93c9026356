// Run by the runner with another vendor's identity set through the registry: the adapter
// checks refuse the host's device before any driver query.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/host_errors.h"
#include "plugin_fixture.h"
#include "stream_input.h"

namespace qdx::wintest {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

struct RefusalCase {
  SharedDevice device;
  const char* check;  // the adapter check that runs for this device
  int site;           // the site number of its vendor refusal
};

class OtherVendor : public PluginFixture, public ::testing::WithParamInterface<RefusalCase> {};

// Create must fail with the adapter error, and the log must show that the check for this kind of
// device made the decision and that nothing later was reached.
TEST_P(OtherVendor, IsRefusedAsAnAdapterBeforeAnyDriverQuery) {
  ShareDevice(GetParam().device);
  // The same description that ShareDevice handed over, so the vendor in the expected line is the
  // one the plug-in was given.
  const D3DDeviceInfo& info = GetParam().device == SharedDevice::D3D9 ? HostDevices::Shared().D3D9Info()
                                                                      : HostDevices::Shared().D3D11Info();
  // With vendor 0x1002 the refusal under test would not arise, so the test stops before Create.
  ASSERT_NE(info.vendorId, 0x1002u) << "the runner sets another vendor's identity through the registry";

  const auto desc = DescribeStream(kFourccMPV2, 64, 32);
  const Creation creation = Create(*desc);
  EXPECT_EQ(creation.decoder, nullptr);
  EXPECT_EQ(creation.errorOut, HostError::kAdapterRefused);

  char vendorLine[96];
  // For vendor 0x1234 on D3D9 this gives "checkAMDD3D9 error vendor 0x00001234 not support 186".
  std::snprintf(vendorLine, sizeof(vendorLine), "%s error vendor 0x%08x not support %d", GetParam().check,
                info.vendorId, GetParam().site);
  const std::vector<std::string> log = Log();
  // Contains with a plain string wants a whole line equal to it, so the padding of the number and
  // the site must match exactly.
  EXPECT_THAT(log, Contains(vendorLine));
  EXPECT_THAT(log, Contains(std::string("[CAMFDecoder] ") + GetParam().check + " error"));
  EXPECT_THAT(log, Contains("[qdx_amd.dll] Create AMD Decoder Failed"));
  // These two look for a substring in any line, so a driver query or device line is caught
  // whatever values it carries.
  EXPECT_THAT(log, Not(Contains(HasSubstr("getAMDDriverVersion"))));
  EXPECT_THAT(log, Not(Contains(HasSubstr("deviceId["))));
}

// The check names and site numbers are part of the logged text and have to change together with
// the plug-in's messages.
INSTANTIATE_TEST_SUITE_P(Devices, OtherVendor,
                         ::testing::Values(RefusalCase{SharedDevice::D3D9, "checkAMDD3D9", 186},
                                           RefusalCase{SharedDevice::D3D11, "checkAMDD3D11", 137}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                           return std::string(SharedDeviceName(info.param.device));
                         });

}  // namespace
}  // namespace qdx::wintest
