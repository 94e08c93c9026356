// Owning holders for counted references: AMFPtr for AMF interfaces (Acquire/Release)
// and ComPtr for COM interfaces (AddRef/Release). A holder owns exactly one reference
// while it is set and gives it back when it is cleared, reassigned or destroyed.
#pragma once

#include <utility>

namespace qdx {

struct AmfRefTraits {
  template <class T>
  static void AddRef(T* p) {
    p->Acquire();
  }
  template <class T>
  static void Release(T* p) {
    p->Release();
  }
};

struct ComRefTraits {
  template <class T>
  static void AddRef(T* p) {
    p->AddRef();
  }
  template <class T>
  static void Release(T* p) {
    p->Release();
  }
};

template <class T, class Traits>
class RefPtr {
 public:
  RefPtr() = default;
  // Takes a reference of its own on a borrowed pointer.
  explicit RefPtr(T* p) : p_(p) {
    if (p_) Traits::AddRef(p_);
  }
  RefPtr(const RefPtr& other) : RefPtr(other.p_) {}
  RefPtr(RefPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~RefPtr() { Reset(); }

  RefPtr& operator=(RefPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }

  // Takes over a reference that the caller already owns (an out-parameter result).
  static RefPtr Adopt(T* p) {
    RefPtr r;
    r.p_ = p;
    return r;
  }

  void Reset() {
    if (T* p = std::exchange(p_, nullptr)) Traits::Release(p);
  }
  // Gives the reference to the caller, who must release it.
  T* Detach() { return std::exchange(p_, nullptr); }

  // For out-parameters: drops what is held and lets the callee store a new reference.
  T** ReleaseAndGetAddressOf() {
    Reset();
    return &p_;
  }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const T* p) const { return p_ == p; }
  bool operator!=(const T* p) const { return p_ != p; }

 private:
  T* p_ = nullptr;
};

template <class T>
using AMFPtr = RefPtr<T, AmfRefTraits>;
template <class T>
using ComPtr = RefPtr<T, ComRefTraits>;

// Asks an AMF object for another of its interfaces; empty when it has none.
template <class To, class From>
AMFPtr<To> QueryAmfInterface(From* object) {
  To* result = nullptr;
  if (object) object->QueryInterface(To::IID(), reinterpret_cast<void**>(&result));
  return AMFPtr<To>::Adopt(result);
}

}  // namespace qdx
