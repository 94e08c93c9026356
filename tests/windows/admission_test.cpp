// Admission of a stream on this machine, against Wine's real Direct3D identity, WMI and
// display devices, with the AMD identity that the runner set through the registry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "decoding_fixture.h"
#include "sim/gpusurvey/gpusurvey_control.h"
#include "stream_input.h"
#include "wmi_video_controllers.h"

namespace qdx::wintest {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr uint32_t kAmdVendor = 0x1002;

const D3DDeviceInfo& InfoOf(SharedDevice device) {
  return device == SharedDevice::D3D9 ? HostDevices::Shared().D3D9Info() : HostDevices::Shared().D3D11Info();
}

// The lines the driver query logs for WMI's controllers, up to the one whose Plug and Play
// id names the device, and then the version of that one; empty when none names it.
std::vector<std::string> ExpectedDriverQueryLines(const std::vector<VideoController>& controllers,
                                                  uint32_t deviceId, std::string* version) {
  char key[16];
  std::snprintf(key, sizeof(key), "DEV_%X", deviceId);
  std::vector<std::string> lines;
  for (const VideoController& controller : controllers) {
    lines.push_back("CAMFDecoder[312] deviceId[" + controller.pnpDeviceId + "]");
    if (controller.pnpDeviceId.find(key) != std::string::npos) {
      *version = controller.driverVersion;
      lines.push_back("getAMDDriverVersion ok");
      return lines;
    }
    lines.push_back("error! CAMFDecoder[331] deviceid[" + controller.pnpDeviceId + "] continue!");
  }
  return {};
}

class AmdAdapter : public PluginFixture, public ::testing::WithParamInterface<SharedDevice> {};

TEST_P(AmdAdapter, IsAdmittedOnceWmiGivesItsDriverVersion) {
  ShareDevice(GetParam());
  const D3DDeviceInfo& info = InfoOf(GetParam());
  ASSERT_EQ(info.vendorId, kAmdVendor) << "the runner sets an AMD identity through the registry";

  const auto desc = DescribeStream(kFourccMPV2, 64, 32);
  const Creation creation = Create(*desc);
  ASSERT_NE(creation.decoder, nullptr) << "error 0x" << std::hex << creation.errorOut;
  uint32_t code = 1;
  EXPECT_EQ(Entry().LastError(creation.decoder, &code), 1);
  EXPECT_EQ(code, 0u);

  std::string error;
  const std::vector<VideoController> controllers = QueryVideoControllers(&error);
  ASSERT_TRUE(error.empty()) << error;
  std::string version;
  const std::vector<std::string> expected = ExpectedDriverQueryLines(controllers, info.deviceId, &version);
  ASSERT_FALSE(expected.empty()) << "WMI lists no controller of device " << std::hex << info.deviceId;

  const std::vector<std::string> log = Log();
  const size_t first = FindLine(log, "CAMFDecoder[312] deviceId[");
  ASSERT_LE(first + expected.size(), log.size()) << "the driver query's lines are missing";
  EXPECT_EQ(std::vector<std::string>(log.begin() + first, log.begin() + first + expected.size()), expected);
  EXPECT_THAT(log,
              Contains("This driver name is " + UpperAscii(info.adapterName) + " and version is " + version));
  EXPECT_THAT(log, Not(Contains(HasSubstr("error!"))));
}

INSTANTIATE_TEST_SUITE_P(Devices, AmdAdapter, ::testing::Values(SharedDevice::D3D9, SharedDevice::D3D11),
                         [](const ::testing::TestParamInfo<SharedDevice>& info) {
                           return std::string(SharedDeviceName(info.param));
                         });

// Without a host device, the plug-in scans the desktop's display adapters; Wine's one,
// "Wine Adapter", is neither Intel's nor NVIDIA's. The runtime then decodes on a Direct3D 9
// device of its own.
class DisplayScan : public DecodingFixture {};

TEST_F(DisplayScan, AdmitsTheStreamWhenNoAttachedAdapterIsIntelOrNvidia) {
  DISPLAY_DEVICEW adapter{};
  adapter.cb = sizeof(adapter);
  int attached = 0;
  for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &adapter, 0); ++i) {
    if (!(adapter.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) continue;
    ++attached;
    std::wstring text = std::wstring(adapter.DeviceName) + L" " + adapter.DeviceString;
    for (wchar_t& c : text) c = (c >= L'a' && c <= L'z') ? wchar_t(c - L'a' + L'A') : c;
    ASSERT_EQ(text.find(L"INTEL"), std::wstring::npos) << "this machine has an Intel adapter";
    ASSERT_EQ(text.find(L"NVIDIA"), std::wstring::npos) << "this machine has an NVIDIA adapter";
  }
  ASSERT_GT(attached, 0) << "Windows reports no display adapter attached to the desktop";

  StartDecoding({"NoDevice_MPEG2_NV12", SharedDevice::None, kFourccMPV2, 0, 8, kFrameKindD3D9Surface});
  const std::vector<std::string> log = Log();
  const size_t begin = FindLine(log, "[CAMFDecoder]checkAMDCard begin");
  ASSERT_LT(begin + 1, log.size());
  EXPECT_EQ(log[begin + 1], "[CAMFDecoder]checkAMDCard end");
  EXPECT_THAT(log, Not(Contains(HasSubstr("deviceId["))));
  EXPECT_THAT(log, Not(Contains(HasSubstr("GPU available memory"))));
  EXPECT_EQ(gpusurvey::SeenQueries().d3d9Calls + gpusurvey::SeenQueries().d3d11Calls, 0u);

  HoldOutput();
  Submit(0, 40);
  Submit(1, 20);
  ReleaseOutput();
  EndStream();
  EXPECT_TRUE(TakeFrame());
  EXPECT_TRUE(TakeFrame());
}

// The survey library measures the memory of the host's device before the decoder exists;
// a stream of 81 x 45 NV12 pictures needs 120 MB.
struct MemoryCase {
  int64_t firstBytes;
  int64_t secondBytes;
  bool admitted;
  const char* line;
};

class MemoryAdmission : public PluginFixture, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(MemoryAdmission, ComparesTheSurveyedMemoryWithTheEstimate) {
  ShareDevice(SharedDevice::D3D11);
  gpusurvey::SetAnswer({0, GetParam().firstBytes, GetParam().secondBytes});
  const auto desc = DescribeStream(kFourccMPV2, 81, 45);
  const Creation creation = Create(*desc);

  EXPECT_EQ(creation.decoder != nullptr, GetParam().admitted);
  EXPECT_EQ(creation.errorOut, kUnwrittenError);
  EXPECT_EQ(gpusurvey::SeenQueries().lastD3D11Device, HostDevices::Shared().D3D11());
  EXPECT_THAT(Log(), Contains(GetParam().line));
  if (creation.decoder) {
    EXPECT_EQ(Entry().RequiredMemoryMB(creation.decoder), 120);
  }
}

const MemoryCase kMemoryCases[] = {
    {int64_t(100) << 20, (int64_t(20) << 20) - 1, false,
     "[qdx_amd.dll] ERROR: GPU available memory is : 119 MB, required: 120 MB"},
    {int64_t(100) << 20, int64_t(20) << 20, true,
     "[qdx_amd.dll] GPU available memory is : 120 MB, required: 120 MB"},
};

INSTANTIATE_TEST_SUITE_P(Figures, MemoryAdmission, ::testing::ValuesIn(kMemoryCases));

}  // namespace
}  // namespace qdx::wintest
