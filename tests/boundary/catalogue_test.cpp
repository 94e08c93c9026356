// The catalogue as the host sees it: qdx_amf.dll loaded by name, GetDecoderInfoArray
// looked up, and the records read byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "records/records.h"

namespace {

struct Expected {
  const char16_t* name;
  const char* fourcc;
};
// The order is that of the catalogue, since the tests index both with the same number. Two records
// share the name "H265 Decoder" and differ in fourcc alone; "AV1 " carries a space to fill its
// four bytes.
const Expected kRecords[] = {{u"H264 Decoder", "H264"}, {u"H265 Decoder", "H265"},
                             {u"H265 Decoder", "HEVC"}, {u"mpeg2video Decoder", "MPV2"},
                             {u"AV1 Decoder", "AV1 "},  {u"AV01 Decoder", "AV01"}};

template <class T>
T At(const uint8_t* record, size_t offset) {
  // memcpy reads a value at any byte offset without needing alignment or a matching object type
  // there.
  T value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

// Loads the library once for the whole suite and keeps the looked-up function in a static, so the
// tests share one module and one array. The module is freed after the last test, and pointers into
// the array must not outlive that.
class CatalogueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    module_ = LoadLibraryW(u"qdx_amf.dll");
    ASSERT_NE(module_, nullptr) << "error " << GetLastError();
    getArray_ = reinterpret_cast<GetDecoderInfoArrayFn>(GetProcAddress(module_, "GetDecoderInfoArray"));
    ASSERT_NE(getArray_, nullptr);
  }
  static void TearDownTestSuite() {
    if (module_) FreeLibrary(module_);
  }
  const uint8_t* Bytes(int index) const {
    return reinterpret_cast<const uint8_t*>(getArray_()) + index * sizeof(DecoderDescriptor);
  }
  const DecoderDescriptor& Record(int index) const { return getArray_()[index]; }

  static HMODULE module_;
  static GetDecoderInfoArrayFn getArray_;
};
HMODULE CatalogueTest::module_ = nullptr;
GetDecoderInfoArrayFn CatalogueTest::getArray_ = nullptr;

TEST_F(CatalogueTest, SameAddressOnEveryCall) {
  const DecoderDescriptor* first = getArray_();
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(getArray_(), first);
  EXPECT_EQ(getArray_(), first);
}

TEST_F(CatalogueTest, SixRecordsByteForByte) {
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const uint8_t* bytes = Bytes(i);
    const std::u16string name = kRecords[i].name;
    // The name field is 128 units of two bytes, which ends at offset 256 where the fourcc starts.
    // "H264 Decoder" fills units 0 to 11, and units 12 to 127 must be zero, so leftover text after
    // the name fails the test.
    for (size_t unit = 0; unit < 128; ++unit) {
      const char16_t expected = unit < name.size() ? name[unit] : u'\0';
      ASSERT_EQ(At<uint16_t>(bytes, 2 * unit), expected) << "name unit " << unit;
    }
    EXPECT_EQ(std::memcmp(bytes + 256, kRecords[i].fourcc, 4), 0) << "fourcc, first character first";
    EXPECT_EQ(At<uint32_t>(bytes, 260), 2u);
    EXPECT_EQ(At<uint64_t>(bytes, 264), 16u);
    // Pointer slots are 8 bytes apart from 272 to 344. Ten slots make the 80 bytes compared with
    // record 0 below, including the two at 280 and 328 that must be null.
    for (size_t slot : {272, 288, 296, 304, 312, 320, 336, 344})
      EXPECT_NE(At<void*>(bytes, slot), nullptr) << slot;
    for (size_t slot : {280, 328}) EXPECT_EQ(At<void*>(bytes, slot), nullptr) << slot;
    EXPECT_EQ(std::memcmp(bytes + 272, Bytes(0) + 272, 80), 0) << "all records carry the same entry points";
  }
  EXPECT_EQ(At<uint32_t>(Bytes(0), 256), kFourccH264);
  // Read as a little-endian number, the first character is the lowest byte: 'A' is 0x41, 'V' 0x56,
  // '1' 0x31 and the space 0x20.
  EXPECT_EQ(At<uint32_t>(Bytes(4), 256), 0x20315641u);
}

TEST_F(CatalogueTest, SeventhRecordIsAllZero) {
  // Index 6 lies directly after the six records checked above.
  const uint8_t* end = Bytes(6);
  for (size_t i = 0; i < sizeof(DecoderDescriptor); ++i) ASSERT_EQ(end[i], 0) << "byte " << i;
}

TEST_F(CatalogueTest, EntryPointsOnNullHandles) {
  const DecoderDescriptor& record = Record(0);
  record.EmptyHook(nullptr);
  record.EmptyHook(reinterpret_cast<void*>(uintptr_t{0x1234}));  // ignored, whatever it is

  EXPECT_EQ(record.RequiredMemoryMB(nullptr), int64_t{-1}) << "-1 as a 64-bit value, not 0xFFFFFFFF";

  // A non-zero start value makes a stored 0 visible, which is what LastError writes for a healthy
  // decoder.
  uint32_t code = 0xC0DEu;
  EXPECT_EQ(record.LastError(nullptr, &code), 0);
  EXPECT_EQ(code, 0xC0DEu) << "nothing stored";
  EXPECT_EQ(record.LastError(nullptr, nullptr), 0);

  // There is nothing to compare here: the test passes if the call returns.
  record.Destroy(nullptr);
}

}  // namespace
