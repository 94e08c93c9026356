// checkAMDCard: the attached display adapters, their makers, and which lines are logged
// in which order.
#include <vector>

#include "eligibility/eligibility.h"
#include "eligibility_fixture.h"

namespace eligibility_test {
namespace {

constexpr DWORD kAttached = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
// The primary flag is added to the attached one. On its own it does not make an adapter count, as
// the "not attached" case shows.
constexpr DWORD kAttachedPrimary = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;

// Narrow text keeps the table readable; the test widens both strings before it hands them to the
// simulated machine.
struct Adapter {
  const char* deviceName;
  const char* description;
  DWORD stateFlags;
};

// One simulated desktop and its outcome: result is 1 when nothing is refused and 0 otherwise, and
// refusedLines follows the order of adapters.
struct ScanCase {
  const char* what;
  std::vector<Adapter> adapters;
  int result;
  std::vector<std::string> refusedLines;  // between the begin and end lines
};

// Does not change case, so callers must pass the name already upper-cased, as the scan logs it:
// "\\.\display7" in the table is expected as "\\.\DISPLAY7".
std::string refusedLine(const std::string& deviceName) {
  return "[CAMFDecoder]AMD can not support " + deviceName + " card";
}

// Never a cause of refusal itself, yet it gets a refusal line when it comes after a refused
// adapter. That is why its place in a case's list changes the expected log.
const Adapter kAmd = {"\\\\.\\DISPLAY1", "AMD Radeon RX 580 Series", kAttachedPrimary};
const Adapter kIntel = {"\\\\.\\DISPLAY2", "Intel(R) UHD Graphics 630", kAttached};
const Adapter kNvidia = {"\\\\.\\DISPLAY3", "NVIDIA GeForce GTX 1060", kAttached};

// clang-format off
const ScanCase kScanCases[] = {
    {"no adapter", {}, 1, {}},
    {"AMD only", {kAmd}, 1, {}},
    {"basic display driver", {{"\\\\.\\DISPLAY1", "Microsoft Basic Display Adapter", kAttached}}, 1, {}},
    {"NVIDIA by description", {kNvidia}, 0, {refusedLine("\\\\.\\DISPLAY3")}},
    {"Intel by description, any case", {kIntel}, 0, {refusedLine("\\\\.\\DISPLAY2")}},
    {"NVIDIA by device name, logged upper-cased",
     {{"\\\\.\\nvidia0", "Generic adapter", kAttached}}, 0, {refusedLine("\\\\.\\NVIDIA0")}},
    {"Intel by device name", {{"\\\\.\\IntelDisplay", "", kAttached}}, 0, {refusedLine("\\\\.\\INTELDISPLAY")}},
    {"device name logged upper-cased", {{"\\\\.\\display7", "nvidia quadro", kAttached}}, 0,
     {refusedLine("\\\\.\\DISPLAY7")}},
    {"adapters not attached are ignored",
     {{"\\\\.\\DISPLAY2", "NVIDIA GeForce GTX 1060", 0},
      {"\\\\.\\DISPLAY3", "Intel(R) UHD Graphics 630", DISPLAY_DEVICE_PRIMARY_DEVICE}},
     1, {}},
    // After a refusal every attached adapter is named, refused or not.
    {"Intel before AMD", {kIntel, kAmd}, 0, {refusedLine("\\\\.\\DISPLAY2"), refusedLine("\\\\.\\DISPLAY1")}},
    {"AMD before Intel", {kAmd, kIntel}, 0, {refusedLine("\\\\.\\DISPLAY2")}},
    {"unattached adapters stay silent after a refusal",
     {kNvidia, {"\\\\.\\DISPLAY4", "AMD Radeon RX 580 Series", 0}, kAmd}, 0,
     {refusedLine("\\\\.\\DISPLAY3"), refusedLine("\\\\.\\DISPLAY1")}},
    {"every adapter is visited", {kAmd, kIntel, kNvidia}, 0,
     {refusedLine("\\\\.\\DISPLAY2"), refusedLine("\\\\.\\DISPLAY3")}},
};
// clang-format on

class DisplayScanTest : public EligibilityTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(DisplayScanTest, RefusesIntelAndNvidiaAdaptersOnTheDesktop) {
  SCOPED_TRACE(GetParam().what);
  std::vector<std::basic_string<WCHAR>> texts;
  std::vector<WinapiDisplayAdapter> adapters;
  // The adapters below keep raw pointers into these strings. If the vector grew and moved them,
  // pointers to short strings held inside the string objects would dangle, so room for two texts
  // per adapter is taken first: three adapters need six.
  texts.reserve(2 * GetParam().adapters.size());
  for (const Adapter& adapter : GetParam().adapters) {
    texts.push_back(wide(adapter.deviceName));
    texts.push_back(wide(adapter.description));
    // The device name was pushed before the description, so it is the last but one text and the
    // description is the last.
    adapters.push_back({texts[texts.size() - 2].c_str(), texts.back().c_str(), adapter.stateFlags});
  }
  // For the "no adapter" case the count is 0, which also replaces whatever the machine had before
  // with an empty list.
  winapi_machine_set_display_adapters(adapters.data(), static_cast<unsigned>(adapters.size()));

  EXPECT_EQ(checkAMDCard(), GetParam().result);
  // The begin and end lines are expected even when there is no adapter or a refusal. For Intel
  // before AMD the whole log is begin, DISPLAY2, DISPLAY1, end; for AMD before Intel it is begin,
  // DISPLAY2, end.
  std::vector<std::string> expected = {"[CAMFDecoder]checkAMDCard begin"};
  expected.insert(expected.end(), GetParam().refusedLines.begin(), GetParam().refusedLines.end());
  expected.push_back("[CAMFDecoder]checkAMDCard end");
  // Compares the whole log, so an extra line for an unattached or admitted adapter fails the case
  // as surely as a missing one.
  EXPECT_EQ(logLines(), expected);
}

INSTANTIATE_TEST_SUITE_P(Adapters, DisplayScanTest, ::testing::ValuesIn(kScanCases));

}  // namespace
}  // namespace eligibility_test
