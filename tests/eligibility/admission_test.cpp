// CheckAdapterEligibility: which checks run for which devices, and the host error code
// that each refusal leaves.
#include "eligibility/eligibility.h"
#include "eligibility_fixture.h"
#include "platform/host_errors.h"

namespace eligibility_test {
namespace {

using ::testing::ElementsAre;

// Seeds error_ with a value that is neither zero nor the refusal code these tests expect, so a
// test can tell "nothing was written" from "zero was written".
constexpr uint32_t kUntouched = 0xDEADBEEF;
// The DEV_67DF part ties this controller to a record. Tests that call amdRecord without an id rely
// on its default matching that part.
const char* const kAmdController = "PCI\\VEN_1002&DEV_67DF&SUBSYS_E3871DA2&REV_E7";

class AdmissionTest : public EligibilityTest {
 protected:
  // The Direct3D 9 device comes first here, while checkAMDDriver takes the Direct3D 11 device
  // first. Swapped arguments would test the other branch.
  int admit(IDirect3DDevice9* d3d9, ID3D11Device* d3d11) {
    return CheckAdapterEligibility(d3d9, d3d11, &error_);
  }

  // The attached flag matters: the scan ignores adapters that are not on the desktop, so without
  // it the Intel case below would be admitted.
  void setDisplays(const WCHAR* description) {
    const WinapiDisplayAdapter adapter = {W("\\\\.\\DISPLAY1"), description,
                                          DISPLAY_DEVICE_ATTACHED_TO_DESKTOP};
    winapi_machine_set_display_adapters(&adapter, 1);
  }

  // Set afresh for each test but not between two admit calls in one test, so a code left by an
  // earlier call would still be here.
  uint32_t error_ = kUntouched;
};

// Only the Direct3D 9 record has a name that is refused, so judging the Direct3D 11 one would not
// give this refusal. The log is matched in full: with no deviceId line in it, the driver query
// cannot have run after the adapter was refused.
TEST_F(AdmissionTest, Direct3D9DeviceIsJudgedEvenBesideADirect3D11One) {
  const D3DDeviceInfo refused = amdRecord("AMD Radeon(TM) Graphics");
  const D3DDeviceInfo admitted = amdRecord("AMD Radeon RX 580 Series");
  setD3D9Record(&refused);
  setD3D11Record(&admitted);
  setControllers({{kAmdController, "31.0.21001.45002"}});
  EXPECT_EQ(admit(fakeD3D9Device(), fakeD3D11Device()), 0);
  EXPECT_EQ(error_, HostError::kAdapterRefused);
  EXPECT_THAT(logLines(), ElementsAre("checkAMDD3D11 error device AMD RADEON(TM) GRAPHICS not support 198",
                                      "[CAMFDecoder] checkAMDD3D9 error"));
}

// With both devices the driver behind the Direct3D 9 device decides.
TEST_F(AdmissionTest, Direct3D9DriverIsJudgedEvenBesideADirect3D11One) {
  // The differing device ids show whose driver was looked up. 0x67DF leads to 26.20.13001.9005,
  // which is refused for the RX 580, while 0x73BF would lead to 31.0.21001.45002. The 73BF
  // controller is listed first, so the walk has to pass over it.
  const D3DDeviceInfo d3d9Record = amdRecord("AMD Radeon RX 580 Series", 0x67DF);
  const D3DDeviceInfo d3d11Record = amdRecord("AMD Radeon RX 6800", 0x73BF);
  setD3D9Record(&d3d9Record);
  setD3D11Record(&d3d11Record);
  setControllers({{"PCI\\VEN_1002&DEV_73BF", "31.0.21001.45002"}, {kAmdController, "26.20.13001.9005"}});
  EXPECT_EQ(admit(fakeD3D9Device(), fakeD3D11Device()), 0);
  EXPECT_EQ(error_, kUntouched);
  EXPECT_EQ(logLines().back(),
            "This Driver Name AMD Radeon RX 580 Series and Version 26.20.13001.9005 "
            "can not gpu decoding");
}

TEST_F(AdmissionTest, Direct3D11AdapterRefusalSetsTheCode) {
  D3DDeviceInfo nvidia = amdRecord("NVIDIA GeForce GTX 1060");
  // Only the vendor differs from an AMD record. No controllers are set up because the refusal
  // comes before any driver query.
  nvidia.vendorId = 0x10DE;
  setD3D11Record(&nvidia);
  EXPECT_EQ(admit(nullptr, fakeD3D11Device()), 0);
  EXPECT_EQ(error_, HostError::kAdapterRefused);
  EXPECT_THAT(logLines(), ElementsAre("checkAMDD3D11 error vendor 0x000010de not support 137",
                                      "[CAMFDecoder] checkAMDD3D11 error"));
}

// A refused driver sets no code and adds no line of the admission's own.
TEST_F(AdmissionTest, RefusedDriverSetsNoCode) {
  const D3DDeviceInfo record = amdRecord("AMD Radeon RX 580 Series");
  setControllers({{kAmdController, "26.20.13001.9005"}});
  for (bool d3d9 : {true, false}) {
    SCOPED_TRACE(d3d9 ? "Direct3D 9" : "Direct3D 11");
    // Without this, a second pass that logged nothing would still find the identical last line of
    // the first pass and succeed.
    clearLog();
    d3d9 ? setD3D9Record(&record) : setD3D11Record(&record);
    EXPECT_EQ(d3d9 ? admit(fakeD3D9Device(), nullptr) : admit(nullptr, fakeD3D11Device()), 0);
    // error_ is not reset between the passes, so a code written by either device's path would show
    // here.
    EXPECT_EQ(error_, kUntouched);
    EXPECT_EQ(logLines().back(),
              "This Driver Name AMD Radeon RX 580 Series and Version 26.20.13001.9005 "
              "can not gpu decoding");
  }
}

TEST_F(AdmissionTest, AdmittedAdapterAndDriver) {
  const D3DDeviceInfo record = amdRecord("AMD Radeon RX 580 Series");
  setD3D11Record(&record);
  setControllers({{kAmdController, "31.0.21001.45002"}});
  EXPECT_EQ(admit(nullptr, fakeD3D11Device()), 1);
  EXPECT_EQ(error_, kUntouched);
  EXPECT_EQ(logLines().back(),
            "This driver name is AMD RADEON RX 580 SERIES and version is 31.0.21001.45002");
}

// Without a host device only the display scan runs: no record is asked for, no WMI.
TEST_F(AdmissionTest, WithoutDeviceTheDisplayScanDecides) {
  setDisplays(W("AMD Radeon RX 580 Series"));
  EXPECT_EQ(admit(nullptr, nullptr), 1);
  EXPECT_EQ(error_, kUntouched);
  EXPECT_THAT(logLines(), ElementsAre("[CAMFDecoder]checkAMDCard begin", "[CAMFDecoder]checkAMDCard end"));

  // The log is compared in full below, so the lines of the first scan must go. error_ needs no
  // reset because the admitted scan left it untouched.
  clearLog();
  setDisplays(W("Intel(R) UHD Graphics 630"));
  EXPECT_EQ(admit(nullptr, nullptr), 0);
  EXPECT_EQ(error_, HostError::kAdapterRefused);
  EXPECT_THAT(logLines(), ElementsAre("[CAMFDecoder]checkAMDCard begin",
                                      "[CAMFDecoder]AMD can not support \\\\.\\DISPLAY1 card",
                                      "[CAMFDecoder]checkAMDCard end", "[CAMFDecoder] checkAMDCard error"));
}

}  // namespace
}  // namespace eligibility_test
