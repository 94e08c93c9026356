// checkAMDDriver: the rules of the driver exclusion list, the record it reads, and how
// it refuses when the driver version cannot be read.
#include <cctype>
#include <cstring>
#include <thread>

#include <objbase.h>

#include "eligibility/eligibility.h"
#include "eligibility_fixture.h"

namespace eligibility_test {
namespace {

using ::testing::ElementsAre;

// Its DEV_67DF part must match the device id that amdRecord gives by default; otherwise the
// version lookup fails and every driver in the table is refused for the wrong reason.
const char* const kAmdController = "PCI\\VEN_1002&DEV_67DF&SUBSYS_E3871DA2&REV_E7";

// The admitted line carries the adapter name in upper case, and the caller has to convert it. The
// refused line below keeps the name as the record spells it, so the two helpers are not
// interchangeable.
std::string admittedLine(const std::string& upperName, const std::string& version) {
  return "This driver name is " + upperName + " and version is " + version;
}
std::string refusedLine(const std::string& name, const std::string& version) {
  return "This Driver Name " + name + " and Version " + version + " can not gpu decoding";
}

// An adapter name and a driver version are judged as a pair. For example, 27.20.1034.6 is refused
// on "AMD Radeon RX 570 Series" but admitted on "AMD Radeon RX 580 Series".
struct DriverCase {
  // Letter case does not matter to the rules, as the lower-case RX 6600 XT entry shows, but small
  // differences do: the same driver is admitted for "Radeon RX 6600 XT", without "AMD".
  const char* adapterName;
  // A longer version can hit the same rule: both 27.20.1034.6 and 27.20.1034.61 are refused on the
  // RX 570 Series.
  const char* driverVersion;
  bool admitted;
};

// Hits of every rule, in the list's order, with near misses beside them.
const DriverCase kDriverCases[] = {
    {"AMD Radeon RX 580 Series", "31.0.12029.10015", false},
    {"AMD Radeon RX 6800", "31.0.12027.9001", false},
    {"Some Adapter", "26.20.13002.133", false},
    {"AMD Radeon RX 580 Series", "31.0.12029.1001", true},
    {"AMD Radeon(TM) RX 550", "31.0.12044.13002", false},
    {"AMD Radeon RX 550", "31.0.12044.13002", true},
    {"AMD Radeon 520", "27.20.14501.28009", false},
    {"AMD Radeon 520", "27.20.20908.0", false},
    {"AMD Radeon(TM) 520", "27.20.14501.28009", true},
    {"AMD Radeon(TM) 520", "27.20.20908.0", true},
    {"Radeon Pro 555X", "24.20.11016.8001", false},
    {"AMD Radeon R7 250 Series", "27.20.20913.2000", false},
    {"AMD Radeon R9 200 Series", "27.20.20913.2000", false},
    {"Radeon R7 250 Series", "27.20.20913.2000", true},
    {"AMD Radeon RX 570 Series", "31.0.21902.5", false},
    {"Radeon RX 570 Series", "31.0.14057.2005", false},
    {"AMD Radeon RX 570 Series", "27.20.1034.6", false},
    {"AMD Radeon RX 570 Series", "27.20.1034.61", false},
    {"AMD Radeon RX 570 Series", "26.20.15002.61", false},
    {"AMD Radeon RX 570", "31.0.21902.5", true},
    {"AMD Radeon(TM) Graphics", "31.0.12044.3", false},
    {"AMD Radeon(TM) Vega 8 Graphics", "31.0.12044.24003", false},
    {"AMD Radeon(TM) Graphics", "31.0.21902.5", false},
    {"AMD Radeon(TM) Vega 3 Graphics", "31.0.12044.3", true},
    {"AMD Radeon R9 200 Series", "27.20.14501.18003", false},
    {"AMD Radeon R7 250 Series", "27.20.14501.18003", true},
    {"AMD Radeon RX 580 Series", "26.20.13001.9005", false},
    {"AMD Radeon RX 580 Series", "27.20.1034.6", true},
    {"AMD Radeon RX 5500M", "26.20.14030.2002", false},
    {"AMD Radeon RX 5500 XT", "26.20.14030.2002", true},
    {"AMD Radeon RX 6600 XT", "27.20.22016.2", false},
    {"amd radeon rx 6600 xt", "27.20.22016.2", false},
    {"Radeon RX 6600 XT", "27.20.22016.2", true},
    {"AMD Radeon RX 6600 XT", "27.20.22016.20", false},
    {"AMD Radeon RX 580 Series", "31.0.21001.45002", true},
};

class DriverExclusionTest : public EligibilityTest, public ::testing::WithParamInterface<DriverCase> {};

// The single controller matches the record, so the version is always found and only the exclusion
// list decides. The first two log lines are therefore the same for both outcomes, and the third
// tells them apart.
TEST_P(DriverExclusionTest, RefusesListedDriversOnTheirAdapters) {
  const D3DDeviceInfo record = amdRecord(GetParam().adapterName);
  setD3D11Record(&record);
  setControllers({{kAmdController, GetParam().driverVersion}});

  EXPECT_EQ(checkAMDDriver(fakeD3D11Device(), nullptr), GetParam().admitted ? 1 : 0);
  std::string upperName = GetParam().adapterName;
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF, which a plain char can hold.
  for (char& c : upperName) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  EXPECT_THAT(
      logLines(),
      ElementsAre("CAMFDecoder[312] deviceId[" + std::string(kAmdController) + "]", "getAMDDriverVersion ok",
                  GetParam().admitted ? admittedLine(upperName, GetParam().driverVersion)
                                      : refusedLine(GetParam().adapterName, GetParam().driverVersion)));
}

INSTANTIATE_TEST_SUITE_P(DriverExclusionList, DriverExclusionTest, ::testing::ValuesIn(kDriverCases));

// A missing device and a device without a record end at the same site. Each call logs just that
// one line, so neither gets as far as the WMI query or the exclusion list.
TEST_F(EligibilityTest, DriverCheckWithoutDeviceOrRecordRefuses) {
  EXPECT_EQ(checkAMDDriver(nullptr, nullptr), 0);
  setD3D11Record(nullptr);
  EXPECT_EQ(checkAMDDriver(fakeD3D11Device(), nullptr), 0);
  EXPECT_THAT(logLines(), ElementsAre("error! checkAMDDriver[373]", "error! checkAMDDriver[373]"));
}

// The Direct3D 11 record is read when both devices are given; the Direct3D 9 one otherwise.
TEST_F(EligibilityTest, DriverCheckReadsTheRecordOfTheGivenDevice) {
  // The two records differ in id, name and verdict, so the result and the last line both show
  // which was read. The controllers are listed in the opposite order, so the first call has to
  // walk past DEV_67DF to reach 27.20.22016.2 at DEV_73FF.
  const D3DDeviceInfo d3d11Record = amdRecord("AMD Radeon RX 6600 XT", 0x73FF);
  const D3DDeviceInfo d3d9Record = amdRecord("AMD Radeon RX 580 Series", 0x67DF);
  setD3D11Record(&d3d11Record);
  setD3D9Record(&d3d9Record);
  setControllers(
      {{"PCI\\VEN_1002&DEV_67DF", "31.0.21001.45002"}, {"PCI\\VEN_1002&DEV_73FF", "27.20.22016.2"}});

  EXPECT_EQ(checkAMDDriver(fakeD3D11Device(), fakeD3D9Device()), 0);
  EXPECT_EQ(logLines().back(), refusedLine("AMD Radeon RX 6600 XT", "27.20.22016.2"));
  // With no Direct3D 11 device the Direct3D 9 record is used, although a Direct3D 11 record is
  // still set. Its id 0x67DF leads to 31.0.21001.45002, which is admitted.
  EXPECT_EQ(checkAMDDriver(nullptr, fakeD3D9Device()), 1);
  EXPECT_EQ(logLines().back(), admittedLine("AMD RADEON RX 580 SERIES", "31.0.21001.45002"));
}

TEST_F(EligibilityTest, UnreadableDriverVersionRefusesWithAnEmptyVersion) {
  const D3DDeviceInfo record = amdRecord("AMD Radeon RX 580 Series");
  setD3D11Record(&record);
  // The only controller has another device id, so the walk finds nothing for DEV_67DF.
  setControllers({{"PCI\\VEN_8086&DEV_3E92", "27.20.100.8681"}});

  EXPECT_EQ(checkAMDDriver(fakeD3D11Device(), nullptr), 0);
  // The lines up to site 356 come from getAMDDriverVersion, and site 383 is the check noting that
  // the query failed. The refusal line still follows, with nothing after "Version", because no
  // version was obtained.
  EXPECT_THAT(logLines(), ElementsAre("CAMFDecoder[312] deviceId[PCI\\VEN_8086&DEV_3E92]",
                                      "error! CAMFDecoder[331] deviceid[PCI\\VEN_8086&DEV_3E92] continue!",
                                      "error! CAMFDecoder[299]", "error! getAMDDriverVersion[348]",
                                      "error! CAMFDecoder[356]", "error! CAMFDecoder[383]",
                                      refusedLine("AMD Radeon RX 580 Series", "")));
}

// COM is balanced whatever the check decides: one apartment entered and left per call.
TEST_F(EligibilityTest, DriverCheckBalancesComOnEveryOutcome) {
  const D3DDeviceInfo record = amdRecord("AMD Radeon RX 580 Series");
  setD3D11Record(&record);
  // Covers an admitted driver, a refused one and a controller with no version. The cast gives the
  // list a single element type; a bare nullptr beside string literals would not compile here.
  for (const char* version : {"31.0.21001.45002", "26.20.13001.9005", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(version ? version : "no version");
    setControllers({{kAmdController, version}});
    const ComCalls calls = comCallsDuring([] { checkAMDDriver(fakeD3D11Device(), nullptr); });
    // checkAMDDriver enters the apartment and getAMDDriverVersion leaves it, so a change to either
    // function can upset this balance.
    EXPECT_EQ(calls.initialize, 1u);
    EXPECT_EQ(calls.uninitialize, 1u);
  }
}

// A thread in the multithreaded apartment cannot enter the single-threaded one: the
// driver is not judged, WMI is not asked and the thread's apartment is left as it was.
TEST_F(EligibilityTest, ThreadInTheMultithreadedApartmentIsRefused) {
  const D3DDeviceInfo record = amdRecord("AMD Radeon RX 580 Series");
  setD3D11Record(&record);
  setControllers({{kAmdController, "31.0.21001.45002"}});
  // Neither 0 nor 1, so a check that never ran cannot pass as a refusal. The E_FAIL below serves
  // the same purpose for stillMultithreaded.
  int result = -1;
  ComCalls calls{};
  HRESULT stillMultithreaded = E_FAIL;
  // An apartment belongs to a thread, so a thread of its own keeps the multithreaded one away from
  // the thread that runs the tests.
  std::thread host([&] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    calls = comCallsDuring([&] { result = checkAMDDriver(fakeD3D11Device(), nullptr); });
    // Entering again probes the state: S_FALSE means the thread is still in the multithreaded
    // apartment, while S_OK would mean the check had left it. This entry succeeds as well, so two
    // CoUninitialize calls follow, one for each.
    stillMultithreaded = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CoUninitialize();
    CoUninitialize();
  });
  host.join();
  EXPECT_EQ(result, 0);
  // A failed CoInitialize must not be paired with CoUninitialize, which would undo the entry made
  // by the host thread.
  EXPECT_EQ(calls.uninitialize, 0u);
  EXPECT_EQ(stillMultithreaded, S_FALSE);
  // Site 249 is the failed entry. No deviceId line follows it, so no controller was read, and the
  // refusal carries an empty version.
  EXPECT_THAT(logLines(), ElementsAre("error! CAMFDecoder[249]", "error! CAMFDecoder[383]",
                                      refusedLine("AMD Radeon RX 580 Series", "")));
}

// An adapter name that fills its field without a terminator is read to 511 characters.
TEST_F(EligibilityTest, DriverCheckCutsAnUnterminatedAdapterName) {
  D3DDeviceInfo record = amdRecord("");
  // Fills the whole field so that no terminator is left in it. The lower-case letter lets the two
  // outcomes be told apart: the admitted line shows 511 times "R", the refused one 511 times "r".
  memset(record.adapterName, 'r', sizeof(record.adapterName));
  setD3D11Record(&record);
  setControllers({{kAmdController, "31.0.21001.45002"}});
  EXPECT_EQ(checkAMDDriver(fakeD3D11Device(), nullptr), 1);
  EXPECT_EQ(logLines().back(), admittedLine(std::string(511, 'R'), "31.0.21001.45002"));

  // The same name is now refused by version alone, which shows that the cut also holds for the
  // line that keeps the original case.
  setControllers({{kAmdController, "31.0.12029.10015"}});
  EXPECT_EQ(checkAMDDriver(fakeD3D11Device(), nullptr), 0);
  EXPECT_EQ(logLines().back(), refusedLine(std::string(511, 'r'), "31.0.12029.10015"));
}

}  // namespace
}  // namespace eligibility_test
