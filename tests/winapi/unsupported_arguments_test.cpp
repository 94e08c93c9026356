// Arguments that the Win32 layer does not support are refused with an error, not accepted
// and ignored: a caller that relies on them learns at once that they do nothing here.
// Windows itself accepts most of them, so these cases are not part of the Windows suite.
#include <gtest/gtest.h>

#include <objbase.h>
#include <oleauto.h>
#include <wbemidl.h>

#include <string>

#include "platform/platform.h"

namespace {

// What a refused call left: whether it failed, and the error it gave (the last error, or
// the HRESULT for COM calls).
struct Outcome {
  bool failed;
  uint32_t error;
};

Outcome Handle(HANDLE handle) {
  const uint32_t error = GetLastError();
  if (handle) CloseHandle(handle);
  return {handle == nullptr, error};
}

Outcome Module(HMODULE module) {
  const uint32_t error = GetLastError();
  if (module) FreeLibrary(module);
  return {module == nullptr, error};
}

Outcome ConnectAs(const OLECHAR* user, const OLECHAR* password) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IWbemLocator* locator = nullptr;
  HRESULT result = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                    reinterpret_cast<void**>(&locator));
  if (SUCCEEDED(result)) {
    BSTR nameSpace = SysAllocString(u"ROOT\\CIMV2");
    BSTR userName = user ? SysAllocString(user) : nullptr;
    BSTR secret = password ? SysAllocString(password) : nullptr;
    IWbemServices* services = nullptr;
    result = locator->ConnectServer(nameSpace, userName, secret, nullptr, 0, nullptr, nullptr, &services);
    if (services) services->Release();
    SysFreeString(secret);
    SysFreeString(userName);
    SysFreeString(nameSpace);
    locator->Release();
  }
  CoUninitialize();
  return {FAILED(result), static_cast<uint32_t>(result)};
}

struct RefusalCase {
  const char* name;
  Outcome (*call)();
  uint32_t error;
};

class UnsupportedArgumentTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(UnsupportedArgumentTest, IsRefusedWithItsError) {
  SetLastError(ERROR_SUCCESS);
  const Outcome outcome = GetParam().call();
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(outcome.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, UnsupportedArgumentTest,
    ::testing::Values(
        RefusalCase{"NamedEvent", [] { return Handle(CreateEventW(nullptr, TRUE, FALSE, u"Local\\frames")); },
                    ERROR_NOT_SUPPORTED},
        RefusalCase{
            "NamedTimer",
            [] { return Handle(CreateWaitableTimerExW(nullptr, u"Local\\pace", 0, TIMER_ALL_ACCESS)); },
            ERROR_NOT_SUPPORTED},
        // SYNCHRONIZE | TIMER_MODIFY_STATE: a handle that Windows would not let query the timer.
        RefusalCase{"TimerWithFewerRights",
                    [] { return Handle(CreateWaitableTimerExW(nullptr, nullptr, 0, 0x00100002u)); },
                    ERROR_NOT_SUPPORTED},
        RefusalCase{"ModuleAsDataFile",  // LOAD_LIBRARY_AS_DATAFILE
                    [] { return Module(LoadLibraryExW(u"winapi_test_module.dll", nullptr, 0x2)); },
                    ERROR_NOT_SUPPORTED},
        RefusalCase{"ModuleWithAlteredSearchPath",  // LOAD_WITH_ALTERED_SEARCH_PATH
                    [] { return Module(LoadLibraryExW(u"winapi_test_module.dll", nullptr, 0x8)); },
                    ERROR_NOT_SUPPORTED},
        RefusalCase{"ModuleFromItsOwnDirectory",
                    [] {
                      return Module(LoadLibraryExW(u"winapi_test_module.dll", nullptr,
                                                   LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | 0x1E00));
                    },
                    ERROR_NOT_SUPPORTED},
        RefusalCase{"LocalConnectionWithUser", [] { return ConnectAs(u"operator", nullptr); },
                    static_cast<uint32_t>(WBEM_E_LOCAL_CREDENTIALS)},
        RefusalCase{"LocalConnectionWithPassword", [] { return ConnectAs(nullptr, u"secret"); },
                    static_cast<uint32_t>(WBEM_E_LOCAL_CREDENTIALS)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnsupportedArgument, ArgumentsThatThePlugInPassesAreAccepted) {
  EXPECT_FALSE(Handle(CreateEventW(nullptr, FALSE, FALSE, nullptr)).failed);
  EXPECT_FALSE(Handle(CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                             TIMER_ALL_ACCESS))
                   .failed);
  EXPECT_FALSE(Module(LoadLibraryExW(u"winapi_test_module.dll", nullptr, 0x1E00)).failed);
  EXPECT_FALSE(ConnectAs(nullptr, nullptr).failed);
}

// Nothing here sleeps that a timer could wake: the timer is set all the same, and the last
// error says that the resume was not honoured.
TEST(UnsupportedArgument, ResumeSetsTheTimerAndSaysItCannotWake) {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  ASSERT_NE(timer, nullptr);
  LARGE_INTEGER due;
  due.QuadPart = -10000;  // 1 ms
  SetLastError(ERROR_SUCCESS);
  EXPECT_TRUE(SetWaitableTimer(timer, &due, 0, nullptr, nullptr, TRUE));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_EQ(WaitForSingleObject(timer, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(timer));
}

}  // namespace
