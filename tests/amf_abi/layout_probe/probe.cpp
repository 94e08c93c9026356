// Compiled only by layout_check.cpp, for Windows x64 under MSVC's ABI and under mingw-w64's,
// with the compiler dumping the table layouts that this translation unit makes it compute:
// it takes the address of every method of the runtime's interfaces. The records' layout is
// asserted at compile time, so a record that differs stops the compilation.
#include <stddef.h>

#include "platform/amf/interfaces.h"

namespace {

template <class Method>
void Use(Method) {}

}  // namespace

void TouchEveryMethod() {
#define AMF_SLOT(Interface, Method, Slot) Use(&amf::Interface::Method);
#include "tests/amf_abi/runtime_slots.inc"
#undef AMF_SLOT
}

#define AMF_RECORD(Type, Size, Align) \
  static_assert(sizeof(amf::Type) == Size && alignof(amf::Type) == Align, #Type " size or alignment");
#define AMF_FIELD(Type, Field, Offset, Size) \
  static_assert(offsetof(amf::Type, Field) == Offset && sizeof(amf::Type::Field) == Size, #Type "." #Field);
#include "tests/amf_abi/runtime_records.inc"
#undef AMF_RECORD
#undef AMF_FIELD

static_assert(sizeof(WCHAR) == 2 && sizeof(amf::amf_long) == 4 && sizeof(amf::amf_bool) == 1, "scalar types");
