/*
 * Keeps named variants in a map guarded by one mutex. Set checks the value and builds a complete
 * entry before it takes the lock, then swaps it in, so readers see either the old value or the new
 * one. Get copies out the stored variant, whose pointers lead into the entry, while GetInterface
 * returns a counted pointer.
 */
#include "runtime/property_store.h"

namespace amfrt {
namespace {

// A range check, which relies on the listed types lying between these two enumerators.
bool IsKnownType(amf::AMF_VARIANT_TYPE type) {
  return type >= amf::AMF_VARIANT_EMPTY && type <= amf::AMF_VARIANT_FLOAT_VECTOR4D;
}

}  // namespace

amf::AMF_RESULT PropertyStore::Set(const WCHAR* name, const amf::AMFVariantStruct& value) {
  if (!name) return amf::AMF_INVALID_POINTER;
  if (!IsKnownType(value.type)) return amf::AMF_INVALID_ARG;
  if ((value.type == amf::AMF_VARIANT_STRING && !value.stringValue) ||
      (value.type == amf::AMF_VARIANT_WSTRING && !value.wstringValue)) {
    return amf::AMF_INVALID_POINTER;
  }
  auto entry = std::make_unique<Entry>();
  entry->value = value;
  // The caller's text and interface are borrowed for the call: the store keeps its own.
  if (value.type == amf::AMF_VARIANT_INTERFACE)
    entry->keeper = qdx::AMFPtr<amf::AMFInterface>(value.pInterface);
  if (value.type == amf::AMF_VARIANT_STRING) {
    entry->text = value.stringValue;
    // The copied variant still points at the caller's text, so it is redirected to the entry's
    // own; for an empty string this is the terminator.
    entry->value.stringValue = &entry->text[0];
  }
  if (value.type == amf::AMF_VARIANT_WSTRING) {
    entry->wideText = value.wstringValue;
    entry->value.wstringValue = &entry->wideText[0];
  }
  // Declared outside the locked block so that it is destroyed after the mutex is released.
  std::unique_ptr<Entry> replaced;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::unique_ptr<Entry>& slot = entries_[name];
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
  *value = found->second->value;
  return amf::AMF_OK;
}

bool PropertyStore::Has(const WCHAR* name) const {
  if (!name) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.count(name) != 0;
}

// Needs a non-null name.
qdx::AMFPtr<amf::AMFInterface> PropertyStore::GetInterface(const WCHAR* name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = entries_.find(name);
  if (found == entries_.end()) return {};
  // The returned pointer is made while the lock is held, so a concurrent Set cannot release the
  // interface first.
  return found->second->keeper;
}

}  // namespace amfrt
