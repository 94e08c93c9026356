// The loader: Windows module names (backslashes, implied ".dll") and the search places
// that LoadLibraryExW's flags ask for, over dlopen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

#include "platform/platform.h"

namespace {

using Wide = std::u16string;

// The tests load one small module by different Windows-style names and flags and judge each load
// by what it lets them do: resolve an export, call it and free the module again. The parameterized
// suite covers names that must be found, building each name while its test runs. The plain tests
// cover refusals and load counting. The module's load count is shared by the whole process, so
// each test has to free what it loaded before the next one starts.
constexpr DWORD kApplicationAndSystem = 0x1E00;  // what the AMF runtime binding asks for

// The test program's own directory (the application directory), with backslashes.
Wide ApplicationDirectoryWindowsStyle() {
  char path[PATH_MAX];
  // readlink writes no terminating NUL, so the string is built from the returned length. A failure
  // returns -1, which becomes length 0 and gives an empty directory.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string directory(path, static_cast<size_t>(length > 0 ? length : 0));
  directory = directory.substr(0, directory.find_last_of('/'));
  Wide wide;
  // Going through unsigned char keeps a byte above 0x7F from being sign-extended: 0xC3 becomes
  // 0x00C3, not 0xFFC3.
  for (char c : directory)
    wide.push_back(c == '/' ? u'\\' : static_cast<char16_t>(static_cast<unsigned char>(c)));
  return wide;
}

int CallAnswer(HMODULE module) {
  auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "winapi_test_module_answer"));
  // A missing export gives -1, which cannot be mistaken for the expected 42.
  return answer ? answer() : -1;
}

struct FoundCase {
  const char* name;
  // A function rather than a string, so that the path is worked out when the test runs.
  Wide (*fileName)();
  DWORD flags;
};

class LoaderFindsTest : public ::testing::TestWithParam<FoundCase> {};

TEST_P(LoaderFindsTest, LoadsAndResolves) {
  HMODULE module = LoadLibraryExW(GetParam().fileName().c_str(), nullptr, GetParam().flags);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(CallAnswer(module), 42);
  EXPECT_TRUE(FreeLibrary(module));
}

INSTANTIATE_TEST_SUITE_P(
    Names, LoaderFindsTest,
    ::testing::Values(
        FoundCase{"BareNameInApplicationDirectory", [] { return Wide(u"winapi_test_module.dll"); },
                  kApplicationAndSystem},
        FoundCase{"BareNameWithoutFlags", [] { return Wide(u"winapi_test_module.dll"); }, 0},
        FoundCase{"ExtensionImplied", [] { return Wide(u"winapi_test_module"); },
                  LOAD_LIBRARY_SEARCH_APPLICATION_DIR},
        FoundCase{"BackslashPath",
                  [] { return ApplicationDirectoryWindowsStyle() + u"\\winapi_test_module.dll"; }, 0},
        FoundCase{"RelativePathWithSeparator", [] { return Wide(u".\\winapi_test_module.dll"); },
                  LOAD_LIBRARY_SEARCH_SYSTEM32}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Loader, SystemDirectoriesAloneDoNotSearchTheApplicationDirectory) {
  SetLastError(0);
  // The same flag loads ".\winapi_test_module.dll" in the cases above: only a bare name goes
  // through the search.
  EXPECT_EQ(LoadLibraryExW(u"winapi_test_module.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(Loader, MissingModuleGivesNullAnd126) {
  for (const WCHAR* name : {u"no_such_module.dll", u"C:\\nowhere\\amfrt64.dll"}) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  }
  // An empty name is a bad argument, not a module that was looked for and not found.
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u""), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Loader, MissingExportAndUnknownModules) {
  HMODULE module = LoadLibraryW(u"winapi_test_module.dll");
  ASSERT_NE(module, nullptr);
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(module, "AMFInit"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(GetProcAddress(module, reinterpret_cast<LPCSTR>(uintptr_t{2})), nullptr) << "no ordinals in ELF";
  EXPECT_TRUE(FreeLibrary(module));
  // Once every load is freed, the handle is no longer a module.
  SetLastError(0);
  // This fails as expected only if no earlier test still holds a load of the module.
  EXPECT_FALSE(FreeLibrary(module));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetProcAddress(module, "winapi_test_module_answer"), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(Loader, EachLoadNeedsItsOwnFree) {
  HMODULE first = LoadLibraryW(u"winapi_test_module.dll");
  HMODULE second = LoadLibraryW(u"winapi_test_module.dll");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second) << "the same module, loaded twice";
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(CallAnswer(second), 42) << "still loaded after one of two frees";
  EXPECT_TRUE(FreeLibrary(second));
}

}  // namespace
