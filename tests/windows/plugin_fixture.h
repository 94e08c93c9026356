// The base of the suite's tests: a host that has loaded qdx_amf.dll, shares one of its
// devices (or none) and reads what the plug-in logged. Every decoder a test creates through
// it is destroyed when the test ends, and on a failure the plug-in's log is printed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host_devices.h"
#include "records/records.h"

namespace qdx::wintest {

class PluginFixture : public ::testing::Test {
 protected:
  // What Create's error out-parameter holds when Create does not write it.
  static constexpr uint32_t kUnwrittenError = 0xA5A5A5A5u;

  struct Creation {
    CAMFDecoder* decoder = nullptr;
    uint32_t errorOut = kUnwrittenError;
  };

  void SetUp() override;
  void TearDown() override;

  // Clean host services sharing `device`; the memory survey back to its default answer.
  void ShareDevice(SharedDevice device);
  // Create through the catalogue record of the stream's type (a test fails without one).
  Creation Create(const StreamDescription& desc, const CodecConfigSet* config = nullptr);
  // Destroy through the catalogue; the decoder is no longer destroyed at the end.
  void Destroy(CAMFDecoder* decoder);
  const DecoderDescriptor& Entry() const { return *entry_; }

  // The plug-in's log lines since the last ShareDevice (UTF-8).
  static std::vector<std::string> Log();

 private:
  const DecoderDescriptor* entry_ = nullptr;
  std::vector<CAMFDecoder*> created_;
};

// The index of the first line at or after `from` that contains `text`, or lines.size().
size_t FindLine(const std::vector<std::string>& lines, const std::string& text, size_t from = 0);
// ASCII a to z upper-cased, nothing else changed: how the plug-in folds names.
std::string UpperAscii(std::string text);

}  // namespace qdx::wintest
