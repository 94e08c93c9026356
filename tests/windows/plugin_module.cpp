/*
 * Loads the plug-in once per process and searches the catalogue that its export returns. If
 * loading or the lookup fails, the running test is marked as failed and the pointers stay null, so
 * DescriptorFor then answers null.
 */
#include "plugin_module.h"

#include <gtest/gtest.h>

namespace qdx::wintest {

PluginModule::PluginModule() {
  module_ = LoadLibraryW(L"qdx_amf.dll");
  if (!module_) {
    ADD_FAILURE() << "LoadLibraryW(qdx_amf.dll) failed, error " << GetLastError();
    return;
  }
  getDecoderInfoArray_ = reinterpret_cast<GetDecoderInfoArrayFn>(
      reinterpret_cast<void*>(GetProcAddress(module_, "GetDecoderInfoArray")));
  if (!getDecoderInfoArray_) ADD_FAILURE() << "qdx_amf.dll exports no GetDecoderInfoArray";
}

PluginModule& PluginModule::Loaded() {
  static PluginModule* module = new PluginModule();  // never unloaded, like a host's plug-in
  return *module;
}

const DecoderDescriptor* PluginModule::DescriptorFor(uint32_t fourcc) const {
  if (!getDecoderInfoArray_) return nullptr;
  // The array has no count: a record with a null Create ends it. The first record with a matching
  // fourcc wins.
  for (const DecoderDescriptor* record = getDecoderInfoArray_(); record->Create; ++record) {
    if (record->fourcc == fourcc) return record;
  }
  return nullptr;
}

}  // namespace qdx::wintest
