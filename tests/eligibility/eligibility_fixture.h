// A clean simulated machine and host for every eligibility test: no display adapter,
// no video controller, no WMI fault, COM security not yet set, an empty host log and
// no device records. Each test ends by proving that no WMI object or BSTR was leaked.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_services.h"
#include "winapi_machine.h"

namespace eligibility_test {

// The checks only hand the devices to the host library, which matches them by address.
ID3D11Device* fakeD3D11Device();
IDirect3DDevice9* fakeD3D9Device();

// A record of an AMD adapter with the given names and PCI device id.
D3DDeviceInfo amdRecord(const char* adapterName, uint32_t deviceId = 0x67DF, const char* secondName = "");

// UTF-16 text from the UTF-8 text of a test.
std::basic_string<WCHAR> wide(const std::string& text);

class EligibilityTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The record that the host gives for the fake device; null: the host gives none.
  void setD3D11Record(const D3DDeviceInfo* record);
  void setD3D9Record(const D3DDeviceInfo* record);
  // One controller per entry; each text is UTF-8, and null leaves the property empty.
  void setControllers(const std::vector<std::pair<const char*, const char*>>& controllers);

  // Runs `call` on this thread and counts the CoInitialize (and CoInitializeEx) and
  // CoUninitialize calls made meanwhile.
  struct ComCalls {
    unsigned initialize;
    unsigned uninitialize;
  };
  static ComCalls comCallsDuring(const std::function<void()>& call);

  // The host log so far, one UTF-8 line per message.
  std::vector<std::string> logLines() const;
  void clearLog();

 private:
  unsigned liveWmiObjectsBefore_ = 0;
  unsigned liveBstrsBefore_ = 0;
};

}  // namespace eligibility_test
