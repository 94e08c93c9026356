/*
 * Runs each test against freshly reset host services and keeps track of the decoders it creates.
 * SetUp shares no device; a test that needs one calls ShareDevice before Create, which also
 * empties the log. Create looks up the catalogue record for the stream type and remembers it in
 * entry_, and Destroy and TearDown go through that record.
 */
#include "plugin_fixture.h"

#include <algorithm>
#include <iostream>

#include "plugin_module.h"
#include "sim/gpusurvey/gpusurvey_control.h"
#include "sim/host/host_control.h"

namespace qdx::wintest {

void PluginFixture::SetUp() { ShareDevice(SharedDevice::None); }

void PluginFixture::TearDown() {
  // Done before the log is printed, so that lines written during destruction appear in it too.
  for (CAMFDecoder* decoder : created_) entry_->Destroy(decoder);
  created_.clear();
  if (HasFailure()) {
    std::cerr << "The plug-in's log:\n";
    for (const std::string& line : Log()) std::cerr << "  " << line << "\n";
  }
}

void PluginFixture::ShareDevice(SharedDevice device) {
  ShareWithPlugin(device);
  gpusurvey::Reset();
}

PluginFixture::Creation PluginFixture::Create(const StreamDescription& desc, const CodecConfigSet* config) {
  Creation creation;
  entry_ = PluginModule::Loaded().DescriptorFor(desc.fourcc);
  if (!entry_) {
    ADD_FAILURE() << "no catalogue record for fourcc 0x" << std::hex << desc.fourcc;
    return creation;
  }
  creation.decoder = entry_->Create(&desc, config, nullptr, nullptr, &creation.errorOut);
  if (creation.decoder) created_.push_back(creation.decoder);
  return creation;
}

void PluginFixture::Destroy(CAMFDecoder* decoder) {
  // Taken off the list first, or TearDown would destroy it a second time.
  created_.erase(std::remove(created_.begin(), created_.end(), decoder), created_.end());
  entry_->Destroy(decoder);
}

std::vector<std::string> PluginFixture::Log() { return host::LogLines(); }

size_t FindLine(const std::vector<std::string>& lines, const std::string& text, size_t from) {
  for (size_t i = from; i < lines.size(); ++i) {
    if (lines[i].find(text) != std::string::npos) return i;
  }
  return lines.size();
}

// Compares plain byte ranges, so the result does not depend on the locale and the bytes of
// multi-byte UTF-8 characters stay as they are.
std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return text;
}

}  // namespace qdx::wintest
