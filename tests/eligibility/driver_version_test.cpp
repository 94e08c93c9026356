// getAMDDriverVersion over the simulated WMI: the walk over the video controllers, every
// failure site, the process-wide COM security, and the one CoUninitialize that every call
// ends with.
#include <objbase.h>
#include <wbemidl.h>

#include "eligibility/driver_version.h"
#include "eligibility_fixture.h"

namespace eligibility_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Differs from the AMD controller in its device part, DEV_3E92, so the walk must pass over it when
// it looks for 0x67DF.
const char* const kIntelController = "PCI\\VEN_8086&DEV_3E92&SUBSYS_86941043&REV_00\\3&11583659&0&10";
const char* const kAmdController = "PCI\\VEN_1002&DEV_67DF&SUBSYS_E3871DA2&REV_E7\\4&2B1C5A3B&0&0008";
// Put into version_ before a query, so a test can show that a failed query leaves the caller's
// string alone.
const WideString kUntouched = wide("untouched");

// Expected once for each controller whose Plug and Play id could be read, whether or not it
// matches.
std::string deviceLine(const std::string& pnpDeviceId) {
  return "CAMFDecoder[312] deviceId[" + pnpDeviceId + "]";
}
// Follows the device line when the id does not hold the key. The walk then goes on to the next
// controller.
std::string continueLine(const std::string& pnpDeviceId) {
  return "error! CAMFDecoder[331] deviceid[" + pnpDeviceId + "] continue!";
}

// Each test must run query at least once: calls_ starts at zero, and TearDown expects one entry
// and one leave.
class DriverVersionTest : public EligibilityTest {
 protected:
  // The query as checkAMDDriver makes it: COM initialised just before, on this thread.
  bool query(uint32_t deviceId) {
    bool found = false;
    // Replaces the counts of an earlier query, so in a test with two queries TearDown judges the
    // last one only. CoInitialize is inside the counted part and nothing here undoes it; the
    // matching CoUninitialize has to come from getAMDDriverVersion.
    calls_ = comCallsDuring([&] {
      // A failure here only returns from the lambda, so query would then go on and return false.
      ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
      found = getAMDDriverVersion(version_, deviceId);
    });
    return found;
  }

  void TearDown() override {
    // The one entry is the one made by query itself, so getAMDDriverVersion must not enter the
    // apartment a second time.
    EXPECT_EQ(calls_.initialize, 1u);
    EXPECT_EQ(calls_.uninitialize, 1u) << "one CoUninitialize per call, whatever the outcome";
    EligibilityTest::TearDown();
  }

  // Kept between queries of one test, so a later query starts with the result of the one before.
  WideString version_ = kUntouched;
  ComCalls calls_{};
};

// The key for 0x67DF is "DEV_67DF". The Intel id holds DEV_3E92 and is passed over, and the second
// controller matches and supplies 27.20.22016.2.
TEST_F(DriverVersionTest, SkipsOtherControllersAndReturnsTheMatchingDriverVersion) {
  setControllers({{kIntelController, "27.20.100.8681"}, {kAmdController, "27.20.22016.2"}});
  EXPECT_TRUE(query(0x67DF));
  EXPECT_EQ(version_, wide("27.20.22016.2"));
  EXPECT_THAT(logLines(), ElementsAre(deviceLine(kIntelController), continueLine(kIntelController),
                                      deviceLine(kAmdController), "getAMDDriverVersion ok"));
}

TEST_F(DriverVersionTest, FirstMatchingControllerWins) {
  setControllers({{kAmdController, "31.0.21001.45002"}, {kAmdController, "26.20.13001.9005"}});
  EXPECT_TRUE(query(0x67DF));
  EXPECT_EQ(version_, wide("31.0.21001.45002"));
  // Only one device line is expected, so the walk stops at the match and does not read the second
  // controller.
  EXPECT_THAT(logLines(), ElementsAre(deviceLine(kAmdController), "getAMDDriverVersion ok"));
}

// The key is "DEV_" and the id in upper-case hexadecimal; the Plug and Play id is matched
// as WMI gives it.
struct KeyCase {
  uint32_t deviceId;
  const char* pnpDeviceId;
  // False stands for a walk that runs out: with a single controller in each case, a mismatch
  // leaves nothing else to try.
  bool matches;
};

class DeviceKeyTest : public DriverVersionTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DeviceKeyTest, MatchesThePlugAndPlayIdCaseSensitively) {
  setControllers({{GetParam().pnpDeviceId, "31.0.21001.45002"}});
  EXPECT_EQ(query(GetParam().deviceId), GetParam().matches);
  // The id is logged before it is compared, so this line is expected in both outcomes, spelled
  // just as WMI gave it.
  std::vector<std::string> expected = {deviceLine(GetParam().pnpDeviceId)};
  if (GetParam().matches) {
    expected.push_back("getAMDDriverVersion ok");
  } else {
    expected.insert(expected.end(), {continueLine(GetParam().pnpDeviceId), "error! CAMFDecoder[299]",
                                     "error! getAMDDriverVersion[348]", "error! CAMFDecoder[356]"});
  }
  EXPECT_EQ(logLines(), expected);
}

// Digits are compared in their exact case: "DEV_67df" does not match 0x67DF. An id wider than four
// digits is written out in full, so 0xABCDEF12 gives "DEV_ABCDEF12".
INSTANTIATE_TEST_SUITE_P(Keys, DeviceKeyTest,
                         ::testing::Values(KeyCase{0x67DF, "PCI\\VEN_1002&DEV_67DF&SUBSYS_E3871DA2", true},
                                           KeyCase{0x67DF, "pci\\ven_1002&dev_67df&subsys_e3871da2", false},
                                           KeyCase{0x67DF, "PCI\\VEN_1002&DEV_67df&SUBSYS_E3871DA2", false},
                                           KeyCase{0x73BF, "PCI\\VEN_1002&DEV_73BF", true},
                                           // The vendor part is not compared.
                                           KeyCase{0x67DF, "PCI\\VEN_ABCD&DEV_67DF", true},
                                           KeyCase{0x15D8, "PCI\\VEN_1002&DEV_15DD", false},
                                           KeyCase{0xABCDEF12, "ROOT\\DEV_ABCDEF12", true}));

// Site 299 marks a walk that reached its end without a match, 348 the missing result and 356 the
// failure of the whole call.
TEST_F(DriverVersionTest, NoMatchingControllerFailsAfterSite299) {
  setControllers({{kIntelController, "27.20.100.8681"}});
  EXPECT_FALSE(query(0x67DF));
  EXPECT_EQ(version_, kUntouched);
  EXPECT_THAT(logLines(), ElementsAre(deviceLine(kIntelController), continueLine(kIntelController),
                                      "error! CAMFDecoder[299]", "error! getAMDDriverVersion[348]",
                                      "error! CAMFDecoder[356]"));
}

// No controllers are set, so the walk ends at once at site 299, the same site as after a walk
// without a match, only with no device line before it.
TEST_F(DriverVersionTest, MachineWithoutControllersFails) {
  EXPECT_FALSE(query(0x67DF));
  EXPECT_THAT(logLines(), ElementsAre("error! CAMFDecoder[299]", "error! getAMDDriverVersion[348]",
                                      "error! CAMFDecoder[356]"));
}

// The second controller would match, but a missing id is treated as a failure and not as a
// mismatch. The walk stops at site 306 and never reaches it, so site 299 is not logged either.
TEST_F(DriverVersionTest, ControllerWithoutPlugAndPlayIdEndsTheWalk) {
  setControllers({{nullptr, "27.20.100.8681"}, {kAmdController, "27.20.22016.2"}});
  EXPECT_FALSE(query(0x67DF));
  EXPECT_EQ(version_, kUntouched);
  EXPECT_THAT(logLines(), ElementsAre("error! CAMFDecoder[306]", "error! getAMDDriverVersion[348]",
                                      "error! CAMFDecoder[356]"));
}

// Once the id has matched, a missing version ends the query at site 337.
TEST_F(DriverVersionTest, MatchingControllerWithoutDriverVersionFails) {
  setControllers({{kAmdController, nullptr}});
  EXPECT_FALSE(query(0x67DF));
  EXPECT_EQ(version_, kUntouched);
  EXPECT_THAT(logLines(), ElementsAre(deviceLine(kAmdController), "error! CAMFDecoder[337]",
                                      "error! getAMDDriverVersion[348]", "error! CAMFDecoder[356]"));
}

// COM security is the host process's: when it is already set, the query goes on.
TEST_F(DriverVersionTest, SecurityAlreadySetIsNoFailure) {
  // S_OK is asserted because it proves that security was not set before this call. COM allows it
  // once per process, so the attempt made by the query then comes too late.
  ASSERT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                 RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr),
            S_OK);
  setControllers({{kAmdController, "27.20.22016.2"}});
  EXPECT_TRUE(query(0x67DF));
  EXPECT_EQ(version_, wide("27.20.22016.2"));
}

// The second query must see the changed controller and overwrite the string from the first, so a
// version cached between calls would fail here.
TEST_F(DriverVersionTest, EveryCallQueriesAgain) {
  setControllers({{kAmdController, "27.20.22016.2"}});
  EXPECT_TRUE(query(0x67DF));
  setControllers({{kAmdController, "31.0.21001.45002"}});
  EXPECT_TRUE(query(0x67DF));
  EXPECT_EQ(version_, wide("31.0.21001.45002"));
}

// Names the WMI step that is made to fail, the code it returns and the complete log expected from
// that failure.
struct FailureCase {
  WinapiWmiStep step;
  HRESULT result;
  std::vector<std::string> lines;
};

class WmiFailureTest : public DriverVersionTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WmiFailureTest, EachStepFailsAtItsSite) {
  // Without the forced failure this set-up succeeds, as
  // SkipsOtherControllersAndReturnsTheMatchingDriverVersion shows, so a false result can be put
  // down to the failing step. Steps before the walk log their own site and 356, and failures
  // within the walk add 348 between the two. A null enumerator has no site of its own. When
  // reading the driver version fails, the Intel controller is still passed over first, because its
  // version is not read before the id matches.
  setControllers({{kIntelController, "27.20.100.8681"}, {kAmdController, "27.20.22016.2"}});
  winapi_machine_fail_wmi_step(GetParam().step, GetParam().result);
  EXPECT_FALSE(query(0x67DF));
  EXPECT_EQ(version_, kUntouched);
  EXPECT_THAT(logLines(), ElementsAreArray(GetParam().lines));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Steps, WmiFailureTest,
    ::testing::Values(
        FailureCase{WINAPI_WMI_INITIALIZE_SECURITY, E_FAIL, {"error! CAMFDecoder[256]",
                                                                             "error! CAMFDecoder[356]"}},
        FailureCase{WINAPI_WMI_CREATE_LOCATOR, REGDB_E_CLASSNOTREG, {"error! CAMFDecoder[263]",
                                                                     "error! CAMFDecoder[356]"}},
        FailureCase{WINAPI_WMI_CONNECT_SERVER, WBEM_E_ACCESS_DENIED, {"error! CAMFDecoder[270]",
                                                                      "error! CAMFDecoder[356]"}},
        FailureCase{WINAPI_WMI_SET_PROXY_BLANKET, E_INVALIDARG, {"error! CAMFDecoder[276]",
                                                                 "error! CAMFDecoder[356]"}},
        FailureCase{WINAPI_WMI_QUERY_OPERATING_SYSTEM, WBEM_E_FAILED, {"error! CAMFDecoder[283]",
                                                                       "error! CAMFDecoder[356]"}},
        FailureCase{WINAPI_WMI_QUERY_VIDEO_CONTROLLERS, WBEM_E_INVALID_CLASS, {"error! CAMFDecoder[290]",
                                                                               "error! CAMFDecoder[356]"}},
        FailureCase{WINAPI_WMI_NULL_ENUMERATOR, S_OK, {"error! getAMDDriverVersion[348]",
                                                       "error! CAMFDecoder[356]"}},
        FailureCase{WINAPI_WMI_GET_PNP_DEVICE_ID, WBEM_E_NOT_FOUND,
                    {"error! CAMFDecoder[306]", "error! getAMDDriverVersion[348]", "error! CAMFDecoder[356]"}},
        FailureCase{WINAPI_WMI_GET_DRIVER_VERSION, WBEM_E_NOT_FOUND,
                    {deviceLine(kIntelController), continueLine(kIntelController), deviceLine(kAmdController),
                     "error! CAMFDecoder[337]", "error! getAMDDriverVersion[348]", "error! CAMFDecoder[356]"}}));
// clang-format on

// RPC_E_TOO_LATE is the one failure code of CoInitializeSecurity that lets the query on.
TEST_F(DriverVersionTest, TooLateFromSecurityIsNoFailure) {
  setControllers({{kAmdController, "27.20.22016.2"}});
  // The E_FAIL case above fails the same step and stops at site 256, so it is the code that
  // decides, not the mere failure.
  winapi_machine_fail_wmi_step(WINAPI_WMI_INITIALIZE_SECURITY, RPC_E_TOO_LATE);
  EXPECT_TRUE(query(0x67DF));
}

}  // namespace
}  // namespace eligibility_test
