// An object that only looks like an AMF interface: its table is an array of entries that each
// write their own index into the object. Calling a method through a declared interface on it
// shows which slot the compiler's layout of that declaration dispatches to.
//
// The table has the Itanium prefix (offset to top, type information) in front of the entries,
// as both the Linux and the mingw-w64 builds lay tables out, with the type information of the
// interface that the call goes through, so that the undefined-behaviour sanitizer's check of the
// object's dynamic type accepts it.
//
// Threading: one recorder per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace amf_abi {

// More entries than the largest table of the runtime has slots.
constexpr int kRecordedSlots = 64;

class SlotRecorder {
 public:
  // The slot that `call` reaches when it is given this recorder as an object of Interface.
  template <class Interface, class Call>
  int SlotOfCall(Call call) {
    Table table{0, &typeid(Interface), {}};
    FillEntries(table.entries, std::make_index_sequence<kRecordedSlots>());
    tablePointer_ = table.entries;
    lastSlot_ = -1;
    call(reinterpret_cast<Interface*>(this));
    tablePointer_ = nullptr;
    return lastSlot_;
  }

 private:
  struct Table {
    std::ptrdiff_t offsetToTop;
    const std::type_info* type;
    void* entries[kRecordedSlots];
  };

  // Whatever the method's signature, the object comes first and the return value is read from the
  // integer return register, which these entries zero: a null pointer, 0, false or AMF_OK.
  template <int Slot>
  static std::uintptr_t Entry(SlotRecorder* self) {
    self->lastSlot_ = Slot;
    return 0;
  }

  template <std::size_t... Slots>
  static void FillEntries(void** entries, std::index_sequence<Slots...>) {
    ((entries[Slots] = reinterpret_cast<void*>(&Entry<static_cast<int>(Slots)>)), ...);
  }

  // Where an object's table pointer is: its first word.
  void** tablePointer_ = nullptr;
  int lastSlot_ = -1;
};

// The slot that a call of `method` reaches, made through the interface that declares it with
// value-initialised arguments (null pointers, zeros, empty records).
using SlotProbe = std::function<int(SlotRecorder&)>;

// The probe for a method of Interface taking Args, whichever its qualifiers.
template <class Interface, class Method, class... Args>
SlotProbe ProbeOf(Method method) {
  return [method](SlotRecorder& recorder) {
    return recorder.SlotOfCall<Interface>(
        [method](Interface* object) { (object->*method)(std::decay_t<Args>{}...); });
  };
}

template <class Interface, class Result, class... Args>
SlotProbe SlotOf(Result (Interface::*method)(Args...)) {
  return ProbeOf<Interface, decltype(method), Args...>(method);
}
template <class Interface, class Result, class... Args>
SlotProbe SlotOf(Result (Interface::*method)(Args...) const) {
  return ProbeOf<Interface, decltype(method), Args...>(method);
}
template <class Interface, class Result, class... Args>
SlotProbe SlotOf(Result (Interface::*method)(Args..., ...)) {
  return ProbeOf<Interface, decltype(method), Args...>(method);
}

}  // namespace amf_abi
