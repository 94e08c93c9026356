/*
 * Loads the plug-in, resolves its export and searches the catalogue that the export returns. The
 * library handle is held until destruction, since the export is code inside that library.
 */
#include "plugin_loader.h"

#include <cstring>

namespace qdxplay {
namespace {

// The catalogue carries no count; a record whose bytes are all zero ends it.
bool IsEndOfCatalogue(const DecoderDescriptor& record) {
  static const DecoderDescriptor kZero{};
  return std::memcmp(&record, &kZero, sizeof record) == 0;
}

}  // namespace

std::string FourccText(uint32_t fourcc) {
  std::string text;
  // The lowest byte comes first: 0x34363248 reads 'H264'.
  for (int i = 0; i < 4; ++i) text += char((fourcc >> (8 * i)) & 0xFF);
  return "'" + text + "'";
}

PluginLibrary::~PluginLibrary() {
  if (module_) FreeLibrary(module_);
}

bool PluginLibrary::Load(std::string* error) {
  module_ = LoadLibraryW(W("qdx_amf.dll"));
  if (!module_) {
    *error = "cannot load qdx_amf.dll (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  getDecoderInfoArray_ =
      reinterpret_cast<GetDecoderInfoArrayFn>(GetProcAddress(module_, "GetDecoderInfoArray"));
  if (!getDecoderInfoArray_) {
    *error = "qdx_amf.dll does not export GetDecoderInfoArray";
    return false;
  }
  return true;
}

const DecoderDescriptor* PluginLibrary::Find(uint32_t fourcc, std::string* error) const {
  // Before a successful Load the catalogue is null, so the loop is skipped and the caller gets the
  // same message as for an unmatched code.
  const DecoderDescriptor* catalogue = getDecoderInfoArray_ ? getDecoderInfoArray_() : nullptr;
  for (const DecoderDescriptor* record = catalogue; record && !IsEndOfCatalogue(*record); ++record)
    if (record->fourcc == fourcc) return record;
  *error = "the plug-in offers no decoder for " + FourccText(fourcc);
  return nullptr;
}

}  // namespace qdxplay
