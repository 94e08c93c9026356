// CloneSideDataList / FreeSideDataList / RefillSideDataList: deep copies, odd but valid
// lists, invalid lists, exhausted memory at every allocation of a copy, and copies made in
// the storage of an earlier one.
#include "records/side_data.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/records/side_data_test_util.h"
#include "tests/stream/allocation_failure.h"

namespace {

using side_data_test::Describe;
using side_data_test::EntrySpec;
using side_data_test::HostList;
using side_data_test::ListSpec;

struct CloneCase {
  const char* name;
  ListSpec layout;
};

class CloneSideDataListTest : public testing::TestWithParam<CloneCase> {};

// The content is compared twice, before and after every source byte is flipped, so a blob shared
// with the host would show in the second comparison. The expected layout is not disturbed by the
// flipping, because HostList keeps its own copy of the bytes.
TEST_P(CloneSideDataListTest, MakesAnIndependentDeepCopy) {
  HostList host(GetParam().layout);
  SideDataList* copy = CloneSideDataList(host.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Describe(copy), GetParam().layout);

  // This has to stop the test on a mismatch, since the loop below indexes both arrays up to
  // copy->count.
  ASSERT_EQ(copy->count, host.get()->count);
  EXPECT_NE(copy->entries, nullptr);  // an array even for count 0
  EXPECT_NE(copy->entries, host.get()->entries);
  for (int32_t i = 0; i < copy->count; ++i) {
    SideDataEntry* source = host.get()->entries[i];
    if (!source) continue;
    ASSERT_NE(copy->entries[i], source);
    // This holds for an empty blob too: the source then points into an empty std::string, whose
    // data pointer is not null.
    EXPECT_NE(copy->entries[i]->data, source->data);
    // The host may reuse its bytes at once; the copy must not follow.
    for (int32_t b = 0; b < source->size; ++b) source->data[b] ^= 0xFF;
  }
  EXPECT_EQ(Describe(copy), GetParam().layout);
  FreeSideDataList(copy);
}

// The binary blob gives its length of 3 explicitly, because a string built from the bare literal
// would end at the leading zero byte.
INSTANTIATE_TEST_SUITE_P(
    Lists, CloneSideDataListTest,
    testing::Values(CloneCase{"Empty", {}}, CloneCase{"OneEntry", {EntrySpec{7, "abc"}}},
                    CloneCase{"SeveralWithEmptyAndBinaryBlobs",
                              {EntrySpec{1, std::string("\0\x01\xFF", 3)}, EntrySpec{2, ""},
                               EntrySpec{0xFFFFFFFF, std::string(1000, 'x')}}},
                    CloneCase{"NullEntryPointersKeepTheirPlace",
                              {std::nullopt, EntrySpec{3, "mid"}, std::nullopt}}),
    [](const testing::TestParamInfo<CloneCase>& info) { return std::string(info.param.name); });

TEST(CloneSideDataList, NullGivesNull) { EXPECT_EQ(CloneSideDataList(nullptr), nullptr); }

// Built by hand because HostList gives even an empty blob a non-null pointer, and Describe reads a
// null pointer and an empty blob as the same content. Only a direct look at data and size tells
// them apart.
TEST(CloneSideDataList, EntryWithoutBytesIsCopiedWithoutBytes) {
  SideDataEntry entry{};
  entry.type = 9;
  SideDataEntry* pointers[] = {&entry};
  SideDataList list{};
  list.entries = pointers;
  list.count = 1;

  SideDataList* copy = CloneSideDataList(&list);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->entries[0], nullptr);
  EXPECT_EQ(copy->entries[0]->type, 9u);
  EXPECT_EQ(copy->entries[0]->data, nullptr);
  EXPECT_EQ(copy->entries[0]->size, 0);
  FreeSideDataList(copy);
}

// Lists that cannot be copied faithfully give no copy rather than a wrong one.
TEST(CloneSideDataList, RefusesListsThatCannotBeCopied) {
  uint8_t byte = 0;
  // Each bad entry breaks one rule only: this one has a valid pointer and a size of -1, the next
  // has a plausible size of 4 and a null pointer.
  SideDataEntry negativeSize{};
  negativeSize.data = &byte;
  negativeSize.size = -1;
  SideDataEntry bytesWithoutPointer{};
  bytesWithoutPointer.size = 4;
  struct Case {
    const char* name;
    SideDataEntry* entry;
    int32_t count;
  };
  // A null entry is valid in a list, so in the first row only the count of -1 can cause the
  // refusal.
  const Case cases[] = {{"negative count", nullptr, -1},
                        {"negative entry size", &negativeSize, 1},
                        {"size without data", &bytesWithoutPointer, 1}};
  // Nor over an earlier copy of one entry of four bytes.
  HostList fourBytes({EntrySpec{1, "abcd"}});
  for (const Case& c : cases) {
    SideDataEntry* pointers[] = {c.entry};
    SideDataList list{};
    list.entries = pointers;
    list.count = c.count;
    // Without AddressSanitizer both readings are nullopt and compare equal, so the leak check then
    // passes without measuring anything.
    const auto before = alloc_test::LiveHeapBytes();
    EXPECT_EQ(CloneSideDataList(&list), nullptr) << c.name;
    // The refill takes over the list it is given, so a refused source must also free that earlier
    // copy or the byte count below would rise. The row with size 4 and no data has the same count
    // and blob size as fourBytes, so matching shapes alone must not let it through.
    EXPECT_EQ(RefillSideDataList(CloneSideDataList(fourBytes.get()), &list), nullptr) << c.name;
    EXPECT_EQ(alloc_test::LiveHeapBytes(), before) << c.name;
  }
}

// Every allocation of the copy may fail; each failure gives null and frees what was
// made so far.
TEST(CloneSideDataList, FailedAllocationPartWayLeaksNothing) {
  HostList host({EntrySpec{1, "first"}, std::nullopt, EntrySpec{2, "second"}});
  // list, array, and an entry and its blob for each of the two entries
  constexpr int kAllocations = 6;
  // Each round fails one allocation further on: the early rounds stop with little to undo, the
  // sixth with nearly the whole copy to free.
  for (int n = 1; n <= kAllocations; ++n) {
    const auto before = alloc_test::LiveHeapBytes();
    alloc_test::ScopedNthAllocationFailure failure(n);
    EXPECT_EQ(CloneSideDataList(host.get()), nullptr) << "allocation " << n;
    // Triggered shows that the copy really reached allocation n, so the null result comes from the
    // injected failure. It also disarms the injection.
    EXPECT_TRUE(failure.Triggered()) << "allocation " << n;
    EXPECT_EQ(alloc_test::LiveHeapBytes(), before) << "allocation " << n;
  }

  // Arming a seventh failure that stays untriggered shows that kAllocations covers the whole copy;
  // if the copy came to allocate more, this check would fail and the constant would have to grow.
  alloc_test::ScopedNthAllocationFailure beyondTheCopy(kAllocations + 1);
  SideDataList* copy = CloneSideDataList(host.get());
  EXPECT_FALSE(beyondTheCopy.Triggered());
  EXPECT_NE(copy, nullptr);
  FreeSideDataList(copy);
}

// The shape is the number of entries, which of them are null, and each blob's size. Types and byte
// values may differ, as in SameShape, where type 1 with abc is refilled as type 7 with xyz.
struct RefillCase {
  const char* name;
  ListSpec reused;  // the shape of the list given for reuse
  ListSpec source;
  bool inPlace;  // the reused list's storage takes the copy
};

class RefillSideDataListTest : public testing::TestWithParam<RefillCase> {};

TEST_P(RefillSideDataListTest, GivesACopyOfTheSourceInTheReusedStorageOnlyWhenTheShapesMatch) {
  // This list only serves as a mould: reused is a clone of it, so that its storage comes from the
  // allocator the refill works with.
  HostList first(GetParam().reused);
  SideDataList* reused = CloneSideDataList(first.get());
  ASSERT_NE(reused, nullptr);

  HostList host(GetParam().source);
  // The counter covers every operator new on this thread, including those of strings and vectors,
  // so the window holds nothing but the refill call.
  const long before = alloc_test::ThreadAllocationCount();
  SideDataList* copy = RefillSideDataList(reused, host.get());
  const long allocations = alloc_test::ThreadAllocationCount() - before;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Describe(copy), GetParam().source);
  // Where the shapes differ only the content is checked, since a new block could by chance get the
  // address of a freed one.
  if (GetParam().inPlace) {
    EXPECT_EQ(copy, reused);
    EXPECT_EQ(allocations, 0);
  }
  // A copy, not the host's bytes: the host may reuse them at once.
  for (int32_t i = 0; i < host.get()->count; ++i) {
    SideDataEntry* source = host.get()->entries[i];
    if (!source) continue;
    for (int32_t b = 0; b < source->size; ++b) source->data[b] ^= 0xFF;
  }
  EXPECT_EQ(Describe(copy), GetParam().source);
  // The refill has consumed reused, whether it was filled again or replaced, so copy is the only
  // list left to free.
  FreeSideDataList(copy);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Shapes, RefillSideDataListTest,
    testing::Values(
        RefillCase{"SameShape", {EntrySpec{1, "abc"}, std::nullopt, EntrySpec{2, ""}},
                   {EntrySpec{7, "xyz"}, std::nullopt, EntrySpec{8, ""}}, true},
        RefillCase{"BothEmpty", {}, {}, true},
        RefillCase{"MoreEntries", {EntrySpec{1, "abc"}}, {EntrySpec{1, "abc"}, EntrySpec{2, "d"}}, false},
        RefillCase{"FewerEntries", {EntrySpec{1, "abc"}, EntrySpec{2, "d"}}, {EntrySpec{1, "abc"}}, false},
        RefillCase{"LongerBlob", {EntrySpec{1, "abc"}}, {EntrySpec{1, "abcd"}}, false},
        RefillCase{"ShorterBlob", {EntrySpec{1, "abcd"}}, {EntrySpec{1, "abc"}}, false},
        RefillCase{"EntryMissingElsewhere", {std::nullopt, EntrySpec{1, "a"}}, {EntrySpec{1, "a"}, std::nullopt},
                   false}),
    [](const testing::TestParamInfo<RefillCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(RefillSideDataList, OfNullFreesTheReusedListAndOverNullMakesANewCopy) {
  HostList shape({EntrySpec{1, "abc"}});
  const auto before = alloc_test::LiveHeapBytes();
  // The clone is passed straight in and no pointer to it is kept, so only the refill can free it.
  EXPECT_EQ(RefillSideDataList(CloneSideDataList(shape.get()), nullptr), nullptr);
  EXPECT_EQ(alloc_test::LiveHeapBytes(), before);

  SideDataList* fresh = RefillSideDataList(nullptr, shape.get());
  EXPECT_EQ(Describe(fresh), (ListSpec{EntrySpec{1, "abc"}}));
  FreeSideDataList(fresh);
}

TEST(FreeSideDataList, FreesListsWithMissingPartsAndAcceptsNull) {
  FreeSideDataList(nullptr);

  const auto before = alloc_test::LiveHeapBytes();
  // Assembled by hand with the same kinds of new that the free has to match: single objects for
  // the list and entries, arrays for the pointers and bytes.
  SideDataList* list = new SideDataList{};
  list->count = 3;
  // The trailing parentheses zero the array, which leaves slot 0 as a null entry.
  list->entries = new SideDataEntry*[3]();
  list->entries[1] = new SideDataEntry{};  // no blob
  list->entries[2] = new SideDataEntry{};
  list->entries[2]->data = new uint8_t[5];
  list->entries[2]->size = 5;
  FreeSideDataList(list);

  // A count of 2 with no array: the free must check the array pointer before it follows the count.
  SideDataList* withoutArray = new SideDataList{};
  withoutArray->count = 2;
  FreeSideDataList(withoutArray);
  EXPECT_EQ(alloc_test::LiveHeapBytes(), before);
}

}  // namespace
