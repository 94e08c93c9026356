// Reference counting for the runtime's AMF objects, with live-object counting.
//
// An object starts without references: whoever hands it out adds the receiver's one
// (HandOut). When the last reference goes, LastReferenceGone runs; by default it deletes
// the object, and pooled objects override it to go back to their pool.
#pragma once

#include <atomic>
#include <initializer_list>

#include "control/live_objects.h"
#include "platform/amf/interfaces.h"

namespace amfrt {

template <class Interface>
class RefCounted : public Interface {
 public:
  amf::amf_long Acquire() override { return ++refs_; }
  amf::amf_long Release() override {
    amf::amf_long left = --refs_;
    if (left == 0) LastReferenceGone();
    return left;
  }

 protected:
  explicit RefCounted(ObjectKind kind) : live_(kind) {}
  virtual ~RefCounted() = default;
  virtual void LastReferenceGone() { delete this; }

 private:
  std::atomic<amf::amf_long> refs_{0};
  LiveObject live_;
};

// Adds the receiver's reference and returns the object, for out-parameters.
template <class T>
T* HandOut(T* object) {
  if (object) object->Acquire();
  return object;
}

inline bool IsOneOf(const amf::AMFGuid& id, std::initializer_list<amf::AMFGuid> ids) {
  for (const amf::AMFGuid& candidate : ids)
    if (candidate == id) return true;
  return false;
}

}  // namespace amfrt
