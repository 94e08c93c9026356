// The runtime's interface ids, enumerator values and records, as our declarations give them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/amf/interfaces.h"

namespace {

// Tells at compile time whether T::IID() can be called. This fallback is chosen when it cannot:
// the ill-formed expression discards the specialisation below instead of stopping the build.
template <class T, class = void>
struct DeclaresInterfaceId : std::false_type {};
template <class T>
struct DeclaresInterfaceId<T, std::void_t<decltype(T::IID())>> : std::true_type {};

TEST(RuntimeInterfaceIds, AreTheRuntimes) {
  struct Case {
    const char* name;
    amf::AMFGuid declared;
    amf::AMFGuid runtime;
  };
  const Case cases[] = {
      {"AMFInterface",
       amf::AMFInterface::IID(),
       {0x9d872f34, 0x90dc, 0x4b93, {0xb6, 0xb2, 0x6c, 0xa3, 0x7c, 0x85, 0x25, 0xdb}}},
      {"AMFPropertyStorage",
       amf::AMFPropertyStorage::IID(),
       {0xc7cec05b, 0xcfb9, 0x48af, {0xac, 0xe3, 0xf6, 0x8d, 0xf8, 0x39, 0x5f, 0xe3}}},
      {"AMFPropertyStorageEx",
       amf::AMFPropertyStorageEx::IID(),
       {0x16b8958d, 0xe943, 0x4a33, {0xa3, 0x5a, 0x88, 0x5a, 0xd8, 0x28, 0xf2, 0x67}}},
      {"AMFData",
       amf::AMFData::IID(),
       {0xa1159bf6, 0x9104, 0x4107, {0x8e, 0xaa, 0xc5, 0x3d, 0x5d, 0xba, 0xc5, 0x11}}},
      {"AMFBuffer",
       amf::AMFBuffer::IID(),
       {0xb04b7248, 0xb6f0, 0x4321, {0xb6, 0x91, 0xba, 0xa4, 0x74, 0xf, 0x9f, 0xcb}}},
      {"AMFSurface",
       amf::AMFSurface::IID(),
       {0x3075dbe3, 0x8718, 0x4cfa, {0x86, 0xfb, 0x21, 0x14, 0xc0, 0xa5, 0xa4, 0x51}}},
      {"AMFPlane",
       amf::AMFPlane::IID(),
       {0xbede1aa6, 0xd8fa, 0x4625, {0x94, 0x65, 0x6c, 0x82, 0xc4, 0x37, 0x71, 0x2e}}},
      {"AMFContext",
       amf::AMFContext::IID(),
       {0xa76a13f0, 0xd80e, 0x4fcc, {0xb5, 0x8, 0x65, 0xd0, 0xb5, 0x2e, 0xd9, 0xee}}},
      {"AMFComponent",
       amf::AMFComponent::IID(),
       {0x8b51e5e4, 0x455d, 0x4034, {0xa7, 0x46, 0xde, 0x1b, 0xed, 0xc3, 0xc4, 0x6}}},
  };
  for (const Case& c : cases) {
    // Byte for byte, as the runtime compares the ids it is asked for.
    EXPECT_EQ(std::memcmp(&c.declared, &c.runtime, sizeof(amf::AMFGuid)), 0) << c.name;
  }
}

// The runtime declares no id of their own: asking for one gives their base's.
TEST(RuntimeInterfaceIds, CapsHaveNoneOfTheirOwn) {
  // An IID() added to AMFCaps or AMFIOCaps would hide the inherited one, and a different id would
  // fail here.
  EXPECT_TRUE(amf::AMFCaps::IID() == amf::AMFPropertyStorage::IID());
  EXPECT_TRUE(amf::AMFIOCaps::IID() == amf::AMFInterface::IID());
  // The detector also finds inherited functions, so these hold only while neither the type nor a
  // base offers an accessible IID().
  EXPECT_FALSE(DeclaresInterfaceId<amf::AMFFactory>::value);
  EXPECT_FALSE(DeclaresInterfaceId<amf::AMFTrace>::value);
  EXPECT_FALSE(DeclaresInterfaceId<amf::AMFDebug>::value);
}

// One enumerator, both values widened to 64 bits so that signed and unsigned enumerations compare
// in one type.
struct ValueRow {
  const char* name;
  std::int64_t declared;
  std::int64_t runtime;
  bool ofItsEnumeration;  // the name belongs to the runtime's enumeration
  std::size_t size;       // of that enumeration, as a parameter is passed
};

TEST(RuntimeEnumerators, HaveTheRuntimesValues) {
// An entry (E, A, 3) becomes the row "E::A", the declared value of amf::A, 3, whether amf::A has
// the type amf::E, and the size of amf::E. A name that the declarations lack stops the
// compilation.
#define AMF_VALUE(Enumeration, Name, Value) \
  {#Enumeration "::" #Name, static_cast<std::int64_t>(amf::Name), Value, \
   std::is_same<std::decay_t<decltype(amf::Name)>, amf::Enumeration>::value, sizeof(amf::Enumeration)},
  const ValueRow rows[] = {
#include "tests/amf_abi/runtime_values.inc"
  };
#undef AMF_VALUE
  for (const ValueRow& row : rows) {
    EXPECT_EQ(row.declared, row.runtime) << row.name;
    // A value can match by chance under the wrong enumeration, so the enumerator's type is checked
    // as well.
    EXPECT_TRUE(row.ofItsEnumeration) << row.name;
    EXPECT_EQ(row.size, 4u) << row.name;
  }
}

struct RecordRow {
  const char* record;
  std::size_t size;
  std::size_t align;
  std::size_t runtimeSize;
  std::size_t runtimeAlign;
};

struct FieldRow {
  const char* field;
  std::size_t offset;
  std::size_t size;
  std::size_t runtimeOffset;
  std::size_t runtimeSize;
};

TEST(RuntimeRecords, HaveTheRuntimesLayout) {
  std::vector<RecordRow> records;
  std::vector<FieldRow> fields;
// The entries that probe.cpp asserts while compiling are gathered as rows here, so one run can
// report several differences by name.
#define AMF_RECORD(Type, Size, Align) \
  records.push_back({#Type, sizeof(amf::Type), alignof(amf::Type), Size, Align});
// sizeof does not evaluate its operand, so a field's size is taken without an object of the
// record.
#define AMF_FIELD(Type, Field, Offset, Size) \
  fields.push_back({#Type "." #Field, offsetof(amf::Type, Field), sizeof(amf::Type::Field), Offset, Size});
#include "tests/amf_abi/runtime_records.inc"
#undef AMF_RECORD
#undef AMF_FIELD
  for (const RecordRow& row : records) {
    EXPECT_EQ(row.size, row.runtimeSize) << row.record;
    EXPECT_EQ(row.align, row.runtimeAlign) << row.record;
  }
  for (const FieldRow& row : fields) {
    EXPECT_EQ(row.offset, row.runtimeOffset) << row.field;
    // Offsets alone can miss a wrong width: a 4-byte field at 0 followed by an 8-byte-aligned one
    // at 8 can grow to 8 bytes without moving anything.
    EXPECT_EQ(row.size, row.runtimeSize) << row.field;
  }
}

// The scalar types that the runtime's signatures pass: 16-bit text, a 32-bit long, a 1-byte bool.
TEST(RuntimeRecords, ScalarTypesHaveTheRuntimesSizes) {
  // Where wchar_t is 4 bytes, as on Linux, WCHAR has to be another type.
  EXPECT_EQ(sizeof(WCHAR), 2u);
  // A plain long is 8 bytes on 64-bit Linux but 4 on Windows.
  EXPECT_EQ(sizeof(amf::amf_long), 4u);
  EXPECT_EQ(sizeof(amf::amf_bool), 1u);
  EXPECT_EQ(sizeof(amf::amf_size), 8u);
  EXPECT_EQ(sizeof(amf::amf_pts), 8u);
  EXPECT_EQ(sizeof(amf::amf_handle), 8u);
}

}  // namespace
