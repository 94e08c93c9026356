// The plug-in as a host finds it: qdx_amf.dll loaded by name, its one export
// GetDecoderInfoArray, and the catalogue record whose stream type fits.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "records/records.h"

namespace qdxplay {

class PluginLibrary {
 public:
  PluginLibrary() = default;
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // False with a message when the library or its export is missing.
  bool Load(std::string* error);
  // The catalogue record for `fourcc`, or null (with a message) when the plug-in offers none.
  const DecoderDescriptor* Find(uint32_t fourcc, std::string* error) const;

 private:
  HMODULE module_ = nullptr;
  GetDecoderInfoArrayFn getDecoderInfoArray_ = nullptr;
};

// "H264", "AV1 ", ... for messages.
std::string FourccText(uint32_t fourcc);

}  // namespace qdxplay
