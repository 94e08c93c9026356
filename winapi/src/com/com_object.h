// Pieces that every software COM object of the subset uses (the Direct3D devices and their
// resources, the WMI objects): the reference count and the end of QueryInterface.
#pragma once

#include <atomic>

#include "qdx/ref_ptr.h"  // qdx::ComPtr, shared with the plug-in
#include "winapi/com.h"

namespace winapi_com {

// The reference count of an object that starts life with one reference, its creator's.
class RefCount {
 public:
  ULONG Add() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  // The count left; the object deletes itself when it reaches 0.
  ULONG Drop() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

 private:
  std::atomic<ULONG> count_{1};
};

// A COM object that implements one interface (and its bases) and deletes itself with its
// last reference.
template <class Interface>
class CountedObject : public Interface {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return refs_.Add(); }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = refs_.Drop();
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~CountedObject() = default;

 private:
  RefCount refs_;
};

// The end of every QueryInterface: hands out `answer` as the interface asked for, with a
// reference of its own, or E_NOINTERFACE when `answer` is null (the object has no such
// interface).
template <class Interface>
HRESULT AnswerQuery(Interface* answer, void** object) {
  if (!object) return E_POINTER;
  *object = answer;
  if (!answer) return E_NOINTERFACE;
  answer->AddRef();
  return S_OK;
}

}  // namespace winapi_com
