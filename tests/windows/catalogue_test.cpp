// The shipped DLL as the Windows loader and a host see it: one export, the imports it
// declares, and the catalogue of decoder records with their entry points.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cwchar>
#include <string>

#include "pe_image.h"
#include "plugin_module.h"

namespace qdx::wintest {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::NotNull;
using ::testing::UnorderedElementsAre;

std::string Lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF, which a plain char can hold.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// The result points into the caller's vector, which has to outlive it and stay unchanged. Both
// sides are lowered, since Windows treats DLL names without regard to case.
const ImportedLibrary* FindImport(const std::vector<ImportedLibrary>& imports, const std::string& name) {
  for (const ImportedLibrary& library : imports) {
    if (Lower(library.name) == Lower(name)) return &library;
  }
  return nullptr;
}

class ShippedModule : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = PluginModule::Loaded().Module();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the module
    // handle without checking it.
    ASSERT_NE(module_, nullptr);
  }
  HMODULE module_ = nullptr;
};

TEST_F(ShippedModule, ExportsOnlyGetDecoderInfoArray) {
  EXPECT_THAT(ExportedNames(module_), ElementsAre("GetDecoderInfoArray"));
  // The count is checked apart from the names because a function exported by ordinal alone has no
  // name to list.
  EXPECT_EQ(ExportedFunctionCount(module_), 1u);
}

TEST_F(ShippedModule, ImportsTheHostByOrdinalAndNameAndNeedsNoMingwRuntime) {
  const std::vector<ImportedLibrary> imports = Imports(module_);
  const ImportedLibrary* host = FindImport(imports, "ZR_Log.DLL");
  ASSERT_NE(host, nullptr);
  // The matcher wants exactly these ordinals in whatever order, so an import added to or dropped
  // from the host library fails here.
  EXPECT_THAT(host->ordinals, UnorderedElementsAre(2u, 341u, 401u, 406u));
  EXPECT_THAT(host->names, UnorderedElementsAre("GetD3D9DeviceInfo", "GetD3D11DeviceInfo"));
  const ImportedLibrary* survey = FindImport(imports, "GpuSurvey.dll");
  ASSERT_NE(survey, nullptr);
  EXPECT_THAT(survey->names, UnorderedElementsAre("GetAvaiableMemD3D11", "GetAvaiableMemD3D9"));

  // Everything else comes with Windows itself; the AMF runtime and the host's codec
  // library are loaded at run time, not imported.
  const char* const systemLibraries[] = {"kernel32.dll", "msvcrt.dll", "user32.dll", "ole32.dll",
                                         "oleaut32.dll"};
  for (const ImportedLibrary& library : imports) {
    // Comparing addresses is enough: both pointers came from FindImport over this same vector, and
    // the loop variable is a reference to its elements.
    if (&library == host || &library == survey) continue;
    EXPECT_NE(std::find(std::begin(systemLibraries), std::end(systemLibraries), Lower(library.name)),
              std::end(systemLibraries))
        << "imports " << library.name;
  }
}

// The pointers have different function types, so they are turned into plain addresses. That lets
// one array be tested for nulls and compared whole with another record's.
std::array<const void*, 8> EntryPoints(const DecoderDescriptor& record) {
  return {reinterpret_cast<const void*>(record.EmptyHook),
          reinterpret_cast<const void*>(record.Create),
          reinterpret_cast<const void*>(record.PutData),
          reinterpret_cast<const void*>(record.GetFrame),
          reinterpret_cast<const void*>(record.Reset),
          reinterpret_cast<const void*>(record.Destroy),
          reinterpret_cast<const void*>(record.RequiredMemoryMB),
          reinterpret_cast<const void*>(record.LastError)};
}

struct CatalogueRow {
  const wchar_t* name;
  uint32_t fourcc;
};

// The codes hold their characters from the low byte up: 0x34363248 has the bytes 48 32 36 34,
// which read "H264". Order matters, as row i is compared with record i, and the two H265 rows
// share a name but differ in code.
const CatalogueRow kCatalogue[] = {
    {L"H264 Decoder", 0x34363248},       {L"H265 Decoder", 0x35363248}, {L"H265 Decoder", 0x43564548},
    {L"mpeg2video Decoder", 0x3256504D}, {L"AV1 Decoder", 0x20315641},  {L"AV01 Decoder", 0x31305641},
};

TEST(Catalogue, SixRecordsWithSharedEntryPointsThenAnAllZeroRecord) {
  GetDecoderInfoArrayFn getArray = PluginModule::Loaded().GetDecoderInfoArray();
  ASSERT_NE(getArray, nullptr);
  const DecoderDescriptor* records = getArray();
  ASSERT_NE(records, nullptr);
  // A second call has to return the same address, so a host may keep the pointer instead of
  // copying the records.
  EXPECT_EQ(getArray(), records);

  for (size_t i = 0; i < std::size(kCatalogue); ++i) {
    SCOPED_TRACE(i);
    const DecoderDescriptor& record = records[i];
    // The name, NUL-terminated, and zero to the end of its field.
    const size_t length = std::wcslen(kCatalogue[i].name);
    EXPECT_EQ(std::wstring(record.name), kCatalogue[i].name);
    // The string comparison above stops at the first NUL and would miss leftovers behind it, so
    // the rest of the field is checked from the name's length to its end.
    EXPECT_TRUE(std::all_of(record.name + length, std::end(record.name), [](wchar_t c) { return c == 0; }));
    EXPECT_EQ(record.fourcc, kCatalogue[i].fourcc);
    EXPECT_EQ(record.hostCode, 2u);
    EXPECT_EQ(record.hostFlags, 16u);
    EXPECT_EQ(record.Reserved1, nullptr);
    EXPECT_EQ(record.Reserved7, nullptr);
    const std::array<const void*, 8> entryPoints = EntryPoints(record);
    EXPECT_THAT(entryPoints, Each(NotNull()));
    EXPECT_EQ(entryPoints, EntryPoints(records[0])) << "entry points differ from the first record's";
  }
  // The record after the sixth ends the list. It is checked byte by byte, which covers all its
  // fields and whatever padding lies between them.
  const auto* end = reinterpret_cast<const uint8_t*>(&records[std::size(kCatalogue)]);
  EXPECT_TRUE(std::all_of(end, end + sizeof(DecoderDescriptor), [](uint8_t b) { return b == 0; }));
}

TEST(Catalogue, EntryPointsTakeNullWhereTheHostMayPassIt) {
  const DecoderDescriptor* record = PluginModule::Loaded().DescriptorFor(0x3256504D);
  ASSERT_NE(record, nullptr);
  // The address is not a valid object, so the hook has to return without reading through it.
  record->EmptyHook(reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(record->RequiredMemoryMB(nullptr), -1);
  // The 77 is a marker: finding it unchanged shows that a call without a decoder returns 0 and
  // leaves the output alone.
  uint32_t code = 77;
  EXPECT_EQ(record->LastError(nullptr, &code), 0);
  EXPECT_EQ(code, 77u);
  record->Destroy(nullptr);
}

}  // namespace
}  // namespace qdx::wintest
