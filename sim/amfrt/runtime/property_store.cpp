#include "runtime/property_store.h"

namespace amfrt {
namespace {

bool IsKnownType(amf::AMF_VARIANT_TYPE type) {
  switch (type) {
    case amf::AMF_VARIANT_EMPTY:
    case amf::AMF_VARIANT_BOOL:
    case amf::AMF_VARIANT_INT64:
    case amf::AMF_VARIANT_DOUBLE:
    case amf::AMF_VARIANT_INTERFACE:
      return true;
  }
  return false;
}

}  // namespace

amf::AMF_RESULT PropertyStore::Set(const WCHAR* name, const amf::AMFVariantStruct& value) {
  if (!name) return amf::AMF_INVALID_POINTER;
  if (!IsKnownType(value.type)) return amf::AMF_INVALID_ARG;
  Entry entry{value, {}};
  if (value.type == amf::AMF_VARIANT_INTERFACE) entry.keeper = qdx::AMFPtr<amf::AMFInterface>(value.pInterface);
  Entry replaced;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry& slot = entries_[name];
    replaced = std::move(slot);
    slot = std::move(entry);
  }
  // The old value's reference goes outside the lock: its release may run arbitrary code.
  return amf::AMF_OK;
}

amf::AMF_RESULT PropertyStore::Get(const WCHAR* name, amf::AMFVariantStruct* value) const {
  if (!name || !value) return amf::AMF_INVALID_POINTER;
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = entries_.find(name);
  if (found == entries_.end()) return amf::AMF_NOT_FOUND;
  *value = found->second.value;
  return amf::AMF_OK;
}

bool PropertyStore::Has(const WCHAR* name) const {
  if (!name) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.count(name) != 0;
}

qdx::AMFPtr<amf::AMFInterface> PropertyStore::GetInterface(const WCHAR* name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = entries_.find(name);
  if (found == entries_.end()) return {};
  return found->second.keeper;
}

}  // namespace amfrt
