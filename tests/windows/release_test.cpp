// The DLL as it is released: its version resource read as Windows reads it, and, for the
// DLL from the package, that it carries no debug information but a link to the file that
// holds it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pe_file.h"
#include "plugin_module.h"

namespace qdx::wintest {
namespace {

// Empty on failure, and also when the path does not fit: GetModuleFileNameW then cuts it and
// returns the buffer size, so a length equal to MAX_PATH is refused.
std::wstring LoadedPluginPath() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(PluginModule::Loaded().Module(), path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

// Turns each byte into one wide character without decoding, so only ASCII text comes through
// unchanged.
std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A string of the resource's US English, Unicode table; empty when it has none.
std::wstring VersionString(const std::vector<uint8_t>& info, const std::wstring& name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring key = L"\\StringFileInfo\\040904B0\\" + name;
  // The length counts characters including the NUL. A length of 0 has to leave here, since length
  // - 1 below would wrap around.
  if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return {};
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);  // without its NUL
}

TEST(VersionResource, GivesTheProjectsVersionAndTheProductsNames) {
  const std::wstring path = LoadedPluginPath();
  ASSERT_FALSE(path.empty());
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  ASSERT_GT(size, 0u) << "no version resource, error " << GetLastError();
  std::vector<uint8_t> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedLength = 0;
  // The pointer received leads into `info` and is not a copy, so `info` must stay alive and
  // unchanged while `fixed` is used.
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength));
  ASSERT_EQ(fixedLength, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const DWORD major = QDX_VERSION_MAJOR, minor = QDX_VERSION_MINOR, patch = QDX_VERSION_PATCH;
  // Each half packs two 16-bit parts. Version 1.2.3 gives 0x00010002 in the MS word and 0x00030000
  // in the LS word, the fourth part being 0.
  EXPECT_EQ(fixed->dwFileVersionMS, major << 16 | minor);
  EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
  EXPECT_EQ(fixed->dwProductVersionMS, major << 16 | minor);
  EXPECT_EQ(fixed->dwProductVersionLS, patch << 16);
  EXPECT_EQ(fixed->dwFileType, DWORD(VFT_DLL));

  EXPECT_EQ(VersionString(info, L"FileVersion"), Widen(QDX_VERSION));
  EXPECT_EQ(VersionString(info, L"ProductVersion"), Widen(QDX_VERSION));
  EXPECT_EQ(VersionString(info, L"ProductName"), Widen(QDX_PRODUCT_NAME));
  EXPECT_EQ(VersionString(info, L"FileDescription"), Widen(QDX_PRODUCT_DESCRIPTION));
  EXPECT_EQ(VersionString(info, L"OriginalFilename"), L"qdx_amf.dll");
}

// Null when no section has the name. The pointer leads into `sections`, so it holds only while
// that vector lives and is not changed.
const FileSection* FindSection(const std::vector<FileSection>& sections, const std::string& name) {
  auto found = std::find_if(sections.begin(), sections.end(),
                            [&](const FileSection& section) { return section.name == name; });
  return found == sections.end() ? nullptr : &*found;
}

TEST(PackagedModule, HasNoDebugInformationButALinkToTheFileThatHoldsIt) {
  const std::wstring path = LoadedPluginPath();
  std::string error;
  const std::vector<FileSection> sections = FileSections(ReadFileBytes(path), &error);
  ASSERT_FALSE(sections.empty()) << error;
  std::vector<std::string> debugSections;
  for (const FileSection& section : sections) {
    // rfind with position 0 can match at the start only, which makes this a prefix test. The name
    // .gnu_debuglink does not begin with .debug and so is not counted.
    if (section.name.rfind(".debug", 0) == 0) debugSections.push_back(section.name);
  }
  // The streamed message is evaluated only when the expectation fails, so front() is never called
  // on an empty list.
  EXPECT_TRUE(debugSections.empty()) << "the DLL still holds " << debugSections.front() << " and "
                                     << debugSections.size() - 1 << " more debug sections";
  const FileSection* link = FindSection(sections, ".gnu_debuglink");
  ASSERT_NE(link, nullptr) << "no .gnu_debuglink section";

  // The file's name, NUL-padded to four bytes, then the CRC-32 of that file.
  const std::string name = "qdx_amf.dll.debug";
  // The 17 characters and their NUL take 18 bytes, rounded up to 20: (17 + 1 + 3) / 4 * 4 = 20.
  // The CRC is then in bytes 20 to 23, and the section needs at least 24.
  const size_t crcOffset = (name.size() + 1 + 3) / 4 * 4;
  ASSERT_GE(link->bytes.size(), crcOffset + 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(link->bytes.data())), name);
  uint32_t recordedCrc = 0;
  std::memcpy(&recordedCrc, link->bytes.data() + crcOffset, sizeof(recordedCrc));

  // The + 1 keeps the backslash, so the name can be appended directly to the DLL's directory.
  const std::vector<uint8_t> debugFile =
      ReadFileBytes(path.substr(0, path.find_last_of(L'\\') + 1) + Widen(name));
  ASSERT_FALSE(debugFile.empty()) << name << " is not beside the DLL";
  EXPECT_EQ(Crc32(debugFile), recordedCrc) << "the link names another build's debug information";
  const std::vector<FileSection> debugFileSections = FileSections(debugFile, &error);
  ASSERT_FALSE(debugFileSections.empty()) << error;
  EXPECT_NE(FindSection(debugFileSections, ".debug_info"), nullptr);
}

}  // namespace
}  // namespace qdx::wintest
