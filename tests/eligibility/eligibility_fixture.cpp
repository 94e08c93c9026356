#include "eligibility_fixture.h"

#include <cstring>

#include "host_control.h"
#include "winapi_machine.h"

namespace eligibility_test {
namespace {

// Two distinct addresses that stand for the host's devices.
char g_d3d11Device;
char g_d3d9Device;

}  // namespace

ID3D11Device* fakeD3D11Device() { return reinterpret_cast<ID3D11Device*>(&g_d3d11Device); }
IDirect3DDevice9* fakeD3D9Device() { return reinterpret_cast<IDirect3DDevice9*>(&g_d3d9Device); }

D3DDeviceInfo amdRecord(const char* adapterName, uint32_t deviceId, const char* secondName) {
  D3DDeviceInfo record = {};
  record.vendorId = 0x1002;
  record.deviceId = deviceId;
  // The record starts zeroed and the copy stops one byte short of the field, so a name that is too
  // long is cut but still ends in a NUL.
  strncpy(record.adapterName, adapterName, sizeof(record.adapterName) - 1);
  strncpy(record.secondName, secondName, sizeof(record.secondName) - 1);
  return record;
}

std::basic_string<WCHAR> wide(const std::string& text) {
  // UTF-8 never takes fewer bytes than UTF-16 takes units, so the byte count is enough room: the
  // euro sign is three bytes but one unit. The resize below trims the rest, and a failed
  // conversion gives empty text.
  std::basic_string<WCHAR> out(text.size(), 0);
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                        static_cast<int>(out.size()));
  out.resize(units > 0 ? units : 0);
  return out;
}

void EligibilityTest::SetUp() {
  liveWmiObjectsBefore_ = winapi_machine_live_wmi_objects();
  liveBstrsBefore_ = winapi_machine_live_bstrs();
  winapi_machine_reset();
  qdx::host::Reset();
}

void EligibilityTest::TearDown() {
  EXPECT_EQ(winapi_machine_live_wmi_objects(), liveWmiObjectsBefore_) << "a WMI object was not released";
  EXPECT_EQ(winapi_machine_live_bstrs(), liveBstrsBefore_) << "a BSTR was not freed";
  winapi_machine_reset();
  qdx::host::Reset();
}

void EligibilityTest::setD3D11Record(const D3DDeviceInfo* record) {
  qdx::host::SetD3D11DeviceInfo(fakeD3D11Device(), record);
}
void EligibilityTest::setD3D9Record(const D3DDeviceInfo* record) {
  qdx::host::SetD3D9DeviceInfo(fakeD3D9Device(), record);
}

void EligibilityTest::setControllers(const std::vector<std::pair<const char*, const char*>>& controllers) {
  std::vector<std::basic_string<WCHAR>> texts;
  // The list keeps c_str() pointers into these strings. Without room for two texts per controller,
  // a growing vector would move the strings and leave earlier pointers dangling.
  texts.reserve(2 * controllers.size());
  std::vector<WinapiVideoController> list;
  for (const auto& [pnpDeviceId, driverVersion] : controllers) {
    const WCHAR* id = pnpDeviceId ? texts.emplace_back(wide(pnpDeviceId)).c_str() : nullptr;
    const WCHAR* version = driverVersion ? texts.emplace_back(wide(driverVersion)).c_str() : nullptr;
    list.push_back({id, version});
  }
  winapi_machine_set_video_controllers(list.data(), static_cast<unsigned>(list.size()));
}

EligibilityTest::ComCalls EligibilityTest::comCallsDuring(const std::function<void()>& call) {
  // The counters run on through a test, so the difference of two readings leaves out calls made
  // before this one.
  const WinapiComCalls before = winapi_machine_com_calls();
  call();
  const WinapiComCalls after = winapi_machine_com_calls();
  return {after.coInitialize - before.coInitialize, after.coUninitialize - before.coUninitialize};
}

std::vector<std::string> EligibilityTest::logLines() const { return qdx::host::LogLines(); }

void EligibilityTest::clearLog() { qdx::host::ClearLog(); }

}  // namespace eligibility_test
