// checkAMDD3D11 and checkAMDD3D9: the vendor, the refused names, the null record, and the
// bounded reading of the host's names.
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "eligibility/eligibility.h"
#include "eligibility_fixture.h"

namespace eligibility_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The name as the checks log it: ASCII letters upper-cased, everything else as it is.
std::string asciiUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

struct NameCase {
  std::string adapterName;
  bool admitted;
};

class AdapterNameTest : public EligibilityTest, public ::testing::WithParamInterface<NameCase> {};

// One name for each pair rule, in the list's order. Each is refused, and admitted again
// once the maker's name is taken out of it.
const char* const kPairRuleNames[] = {
    "AMD Radeon Vega 1 Graphics",         "AMD Radeon Vega 2 Graphics",
    "amd radeon vega 3 graphics",         "AMD Radeon(TM) Vega 4 Graphics",
    "AMD Radeon Vega 5 Graphics",         "AMD Radeon Vega 6 Graphics",
    "AMD Radeon Vega 7 Graphics",         "AMD Radeon(TM) Vega 8 Graphics",
    "AMD Radeon Vega 9 Graphics",         "AMD Radeon Vega 10 Graphics",
    "AMD Radeon Vega 11 Graphics",        "AMD Radeon Vega10 Graphics",
    "AMD Radeon Vega11 Graphics",         "AMD Radeon Vega 1 Mobile Graphics",
    "AMD Radeon Vega 2 Mobile Graphics",  "AMD Radeon Vega 3 Mobile Graphics",
    "AMD Radeon Vega 4 Mobile Graphics",  "AMD Radeon Vega 5 Mobile Graphics",
    "AMD Radeon Vega 6 Mobile Graphics",  "AMD Radeon Vega 7 Mobile Graphics",
    "AMD Radeon Vega 8 Mobile Graphics",  "AMD Radeon Vega 9 Mobile Graphics",
    "AMD Radeon Vega 10 Mobile Graphics", "AMD Radeon Vega 11 Mobile Graphics",
    "AMD Radeon Vega10 Mobile Graphics",  "AMD Radeon Vega11 Mobile Graphics",
};

std::vector<NameCase> nameCases() {
  std::vector<NameCase> cases;
  for (const char* name : kPairRuleNames) {
    cases.push_back({name, false});
    cases.push_back({std::string(name).substr(4), true});  // "Radeon Vega 1 Graphics"...
  }
  const NameCase others[] = {
      // The two single rules.
      {"AMD Radeon(TM) Graphics", false},
      {"AMD Radeon HD 7800 Series", false},
      // The maker's name may stand anywhere, but must be spelt as one phrase.
      {"Vega 8 Graphics (AMD Radeon)", false},
      {"AMD  Radeon Vega 8 Graphics", true},
      // Names that come close to a rule.
      {"AMD Radeon Vega 12 Graphics", true},
      {"AMD Radeon Vega8 Graphics", true},
      {"AMD Radeon Vega 8 Graphic", true},
      {"Radeon(TM) Graphics", true},
      {"AMD Radeon HD 7850", true},
      {"AMD Radeon HD 780", true},
      {"AMD Radeon RX 580 Series", true},
      {"AMD Radeon RX 5500 XT", true},
      {"AMD Radeon(TM) 520", true},
      {"", true},
  };
  cases.insert(cases.end(), std::begin(others), std::end(others));
  return cases;
}

TEST_P(AdapterNameTest, Direct3D11AdmitsOrRefusesByName) {
  const D3DDeviceInfo record = amdRecord(GetParam().adapterName.c_str());
  setD3D11Record(&record);
  EXPECT_EQ(checkAMDD3D11(fakeD3D11Device()), GetParam().admitted ? 1 : 0);
  if (GetParam().admitted) {
    EXPECT_THAT(logLines(), IsEmpty());
  } else {
    EXPECT_THAT(logLines(), ElementsAre("checkAMDD3D11 error device " + asciiUpper(GetParam().adapterName) +
                                        " not support 146"));
  }
}

// The Direct3D 9 check judges both of its names alike, and names the adapter in its line.
TEST_P(AdapterNameTest, Direct3D9JudgesEitherName) {
  const char* kHarmless = "AMD Radeon RX 580 Series";
  for (bool inSecondName : {false, true}) {
    SCOPED_TRACE(inSecondName ? "second name" : "adapter name");
    clearLog();
    const D3DDeviceInfo record = inSecondName ? amdRecord(kHarmless, 0x67DF, GetParam().adapterName.c_str())
                                              : amdRecord(GetParam().adapterName.c_str(), 0x67DF, kHarmless);
    setD3D9Record(&record);
    EXPECT_EQ(checkAMDD3D9(fakeD3D9Device()), GetParam().admitted ? 1 : 0);
    if (GetParam().admitted) {
      EXPECT_THAT(logLines(), IsEmpty());
    } else {
      const std::string shown = asciiUpper(inSecondName ? kHarmless : GetParam().adapterName);
      EXPECT_THAT(logLines(), ElementsAre("checkAMDD3D11 error device " + shown + " not support 198"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RefusedDeviceNames, AdapterNameTest, ::testing::ValuesIn(nameCases()));

struct VendorCase {
  uint32_t vendorId;
  const char* shown;
};

class AdapterVendorTest : public EligibilityTest, public ::testing::WithParamInterface<VendorCase> {};

TEST_P(AdapterVendorTest, RefusesEveryVendorButAmd) {
  D3DDeviceInfo record = amdRecord("AMD Radeon RX 580 Series");
  record.vendorId = GetParam().vendorId;
  setD3D11Record(&record);
  setD3D9Record(&record);
  EXPECT_EQ(checkAMDD3D11(fakeD3D11Device()), 0);
  EXPECT_EQ(checkAMDD3D9(fakeD3D9Device()), 0);
  const std::string shown = GetParam().shown;
  EXPECT_THAT(logLines(), ElementsAre("checkAMDD3D11 error vendor 0x" + shown + " not support 137",
                                      "checkAMDD3D9 error vendor 0x" + shown + " not support 186"));
}

INSTANTIATE_TEST_SUITE_P(Vendors, AdapterVendorTest,
                         ::testing::Values(VendorCase{0x10DE, "000010de"}, VendorCase{0x8086, "00008086"},
                                           VendorCase{0x1022, "00001022"}, VendorCase{0, "00000000"},
                                           VendorCase{0x10021002, "10021002"}));

TEST_F(EligibilityTest, NullRecordIsRefusedWithTheShortLine) {
  setD3D11Record(nullptr);
  setD3D9Record(nullptr);
  EXPECT_EQ(checkAMDD3D11(fakeD3D11Device()), 0);
  EXPECT_EQ(checkAMDD3D9(fakeD3D9Device()), 0);
  EXPECT_THAT(logLines(), ElementsAre("checkAMDD3D11 error 133", "checkAMDD3D9 error 182"));
}

TEST_F(EligibilityTest, AdmittedAdapterLogsNothing) {
  const D3DDeviceInfo record = amdRecord("AMD Radeon RX 580 Series", 0x67DF, "AMD Radeon RX 580 Series");
  setD3D11Record(&record);
  setD3D9Record(&record);
  EXPECT_EQ(checkAMDD3D11(fakeD3D11Device()), 1);
  EXPECT_EQ(checkAMDD3D9(fakeD3D9Device()), 1);
  EXPECT_THAT(logLines(), IsEmpty());
}

// Only a to z are folded; the ANSI text is read in Windows-1252.
TEST_F(EligibilityTest, UpperCasingLeavesNonAsciiLettersAlone) {
  const D3DDeviceInfo record = amdRecord(
      "AMD Radeon Vega 8 Graphics \xE9"
      "dition");
  setD3D11Record(&record);
  EXPECT_EQ(checkAMDD3D11(fakeD3D11Device()), 0);
  EXPECT_THAT(logLines(), ElementsAre("checkAMDD3D11 error device AMD RADEON VEGA 8 GRAPHICS \xC3\xA9"
                                      "DITION not support 146"));
}

// The host's names need not end within their fields: the checks read no further than
// the field (under the address sanitizer, a read past the record is caught) and work
// on the first 511 characters.
TEST_F(EligibilityTest, NamesWithoutTerminatorAreCutAt511Characters) {
  D3DDeviceInfo record = amdRecord("");
  const std::string refused = "AMD Radeon Vega 8 Graphics ";
  memset(record.adapterName, 'x', sizeof(record.adapterName));
  memcpy(record.adapterName, refused.data(), refused.size());
  memset(record.secondName, 'y', sizeof(record.secondName));
  setD3D11Record(&record);
  setD3D9Record(&record);

  EXPECT_EQ(checkAMDD3D11(fakeD3D11Device()), 0);
  EXPECT_EQ(checkAMDD3D9(fakeD3D9Device()), 0);
  const std::string shown = asciiUpper(refused) + std::string(511 - refused.size(), 'X');
  EXPECT_THAT(logLines(), ElementsAre("checkAMDD3D11 error device " + shown + " not support 146",
                                      "checkAMDD3D11 error device " + shown + " not support 198"));
}

// A refused phrase that begins only after the first 511 characters is not seen.
TEST_F(EligibilityTest, SecondNameBeyond511CharactersIsNotRead) {
  D3DDeviceInfo record = amdRecord("AMD Radeon RX 580 Series");
  const std::string refused = "AMD Radeon(TM) Graphics";
  memset(record.secondName, ' ', sizeof(record.secondName));
  memcpy(record.secondName + 511 - refused.size() + 1, refused.data(), refused.size());
  setD3D9Record(&record);
  EXPECT_EQ(checkAMDD3D9(fakeD3D9Device()), 1);

  memcpy(record.secondName + 511 - refused.size(), refused.data(), refused.size());
  setD3D9Record(&record);
  EXPECT_EQ(checkAMDD3D9(fakeD3D9Device()), 0);
}

}  // namespace
}  // namespace eligibility_test
