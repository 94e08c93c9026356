// qdx_amf.dll as a host application reaches it: loaded by name with LoadLibraryW from the
// program's directory, its one export found with GetProcAddress.
#pragma once

#include <cstdint>

#include "records/records.h"

namespace qdx::wintest {

class PluginModule {
 public:
  // Loaded on first use and kept for the life of the process, as a host keeps its plug-ins.
  // Fails the calling test (and returns null members) when the DLL or its export is missing.
  static PluginModule& Loaded();

  HMODULE Module() const { return module_; }
  GetDecoderInfoArrayFn GetDecoderInfoArray() const { return getDecoderInfoArray_; }
  // The catalogue record for a stream type; null when the catalogue has none.
  const DecoderDescriptor* DescriptorFor(uint32_t fourcc) const;

 private:
  PluginModule();

  HMODULE module_ = nullptr;
  GetDecoderInfoArrayFn getDecoderInfoArray_ = nullptr;
};

}  // namespace qdx::wintest
