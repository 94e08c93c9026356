// Named property values of an AMF object (AMFPropertyStorage). An interface value is kept
// with a reference of the store's own, given back when the value is replaced or the store
// goes; a string value is kept as a copy. GetProperty lends both to the caller (no reference
// added, text valid until the value is replaced).
//
// Threading: safe from any thread.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/amf/interfaces.h"
#include "qdx/ref_ptr.h"

namespace amfrt {

class PropertyStore {
 public:
  // AMF_INVALID_POINTER for a null name or string value, AMF_INVALID_ARG for a variant type not
  // listed in AMF_VARIANT_TYPE.
  amf::AMF_RESULT Set(const WCHAR* name, const amf::AMFVariantStruct& value);
  // AMF_NOT_FOUND when never set.
  amf::AMF_RESULT Get(const WCHAR* name, amf::AMFVariantStruct* value) const;
  bool Has(const WCHAR* name) const;
  // An interface value with a reference for the caller; empty when absent or of another type.
  qdx::AMFPtr<amf::AMFInterface> GetInterface(const WCHAR* name) const;

 private:
  // Held by pointer, so that a lent string stays where it is while other names come and go.
  struct Entry {
    amf::AMFVariantStruct value{};
    qdx::AMFPtr<amf::AMFInterface> keeper;
    std::string text;
    std::basic_string<WCHAR> wideText;
  };
  mutable std::mutex mutex_;
  std::map<std::basic_string<WCHAR>, std::unique_ptr<Entry>> entries_;
};

// Implements AMFPropertyStorage on top of an AMF interface through a PropertyStore.
template <class Base>
class WithProperties : public Base {
 public:
  amf::AMF_RESULT SetProperty(const WCHAR* name, amf::AMFVariantStruct value) override {
    return properties_.Set(name, value);
  }
  amf::AMF_RESULT GetProperty(const WCHAR* name, amf::AMFVariantStruct* value) const override {
    return properties_.Get(name, value);
  }
  amf::amf_bool HasProperty(const WCHAR* name) const override { return properties_.Has(name); }

 protected:
  using Base::Base;
  PropertyStore properties_;
};

}  // namespace amfrt
