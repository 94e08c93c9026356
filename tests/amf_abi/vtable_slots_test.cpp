// Every method of the runtime's interfaces, called through our declarations, reaches the slot
// that the runtime's table has for it.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "platform/amf/interfaces.h"
#include "tests/amf_abi/slot_recorder.h"

namespace {

struct SlotRow {
  std::string method;
  int slot;
  amf_abi::SlotProbe probe;
};

const std::vector<SlotRow>& RuntimeSlots() {
#define AMF_SLOT(Interface, Method, Slot) \
  {#Interface "::" #Method, Slot, amf_abi::SlotOf(&amf::Interface::Method)},
  static const std::vector<SlotRow> rows = {
#include "tests/amf_abi/runtime_slots.inc"
  };
#undef AMF_SLOT
  return rows;
}

TEST(RuntimeInterfaceLayout, EveryMethodIsCalledThroughTheRuntimesSlot) {
  amf_abi::SlotRecorder recorder;
  for (const SlotRow& row : RuntimeSlots()) {
    EXPECT_EQ(row.probe(recorder), row.slot) << row.method;
  }
}

// A virtual destructor would add table entries that the runtime's tables do not have.
TEST(RuntimeInterfaceLayout, NoInterfaceHasAVirtualDestructor) {
  EXPECT_FALSE(std::has_virtual_destructor<amf::AMFInterface>::value);
  EXPECT_FALSE(std::has_virtual_destructor<amf::AMFComponent>::value);
  EXPECT_FALSE(std::has_virtual_destructor<amf::AMFContext>::value);
  EXPECT_FALSE(std::has_virtual_destructor<amf::AMFSurface>::value);
  EXPECT_FALSE(std::has_virtual_destructor<amf::AMFBuffer>::value);
  EXPECT_FALSE(std::has_virtual_destructor<amf::AMFPlane>::value);
  EXPECT_FALSE(std::has_virtual_destructor<amf::AMFCaps>::value);
  EXPECT_FALSE(std::has_virtual_destructor<amf::AMFIOCaps>::value);
  EXPECT_FALSE(std::has_virtual_destructor<amf::AMFFactory>::value);
  EXPECT_FALSE(std::has_virtual_destructor<amf::AMFTrace>::value);
  EXPECT_FALSE(std::has_virtual_destructor<amf::AMFDebug>::value);
}

}  // namespace
