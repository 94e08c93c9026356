// The input timeline: time order, pictures taking times, side data filed per time,
// carried forward, and handed to delivered frames.
#include "stream/input_timeline.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>

#include "records/side_data.h"
#include "tests/records/side_data_test_util.h"
#include "tests/stream/allocation_failure.h"

namespace {

using side_data_test::Describe;
using side_data_test::HostList;
using side_data_test::Label;
using side_data_test::ListSpec;

// The decoder's output section, held by the test's thread as the decoder holds it
// around every call of its timeline.
struct HeldSection {
  HeldSection() { section.Enter(); }
  ~HeldSection() { section.Leave(); }
  TrackedCriticalSection section;
};

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

struct PtsCase {
  const char* name;
  std::vector<int64_t> recorded;
  std::vector<int64_t> waiting;  // the list after recording
  int pictures;
  std::vector<int64_t> given;  // the times the pictures take
};

class InputTimelinePtsTest : public testing::TestWithParam<PtsCase> {};

TEST_P(InputTimelinePtsTest, PicturesTakeTheTimesInAscendingOrder) {
  HeldSection held;
  InputTimeline timeline{held.section};
  for (int64_t pts : GetParam().recorded) timeline.RecordInputPacket(pts, nullptr);
  EXPECT_EQ(std::vector<int64_t>(timeline.ptsList().begin(), timeline.ptsList().end()), GetParam().waiting);

  std::vector<int64_t> given;
  for (int i = 0; i < GetParam().pictures; ++i) {
    given.push_back(timeline.TakeOutputPts());
    EXPECT_EQ(timeline.lastPts(), given.back());
  }
  EXPECT_EQ(given, GetParam().given);
}

INSTANTIATE_TEST_SUITE_P(
    Times, InputTimelinePtsTest,
    testing::Values(
        PtsCase{"ReorderedWithRepeats", {40, 0, 80, 0}, {0, 0, 40, 80}, 4, {0, 0, 40, 80}},
        PtsCase{"MorePicturesThanTimesRepeatTheLast", {20, 10}, {10, 20}, 4, {10, 20, 20, 20}},
        PtsCase{"NoTimeYetGivesZero", {}, {}, 2, {0, 0}},
        PtsCase{"ComparedAsSigned", {0, kMax, -1, kMin}, {kMin, -1, 0, kMax}, 4, {kMin, -1, 0, kMax}}),
    [](const testing::TestParamInfo<PtsCase>& info) { return std::string(info.param.name); });

TEST(InputTimeline, ClearPtsForgetsWaitingTimesButKeepsTheLastGivenAndTheSideData) {
  HeldSection held;
  InputTimeline timeline{held.section};
  HostList side(Label(1));
  timeline.RecordInputPacket(10, side.get());
  timeline.RecordInputPacket(20, nullptr);
  EXPECT_EQ(timeline.TakeOutputPts(), 10);
  timeline.ClearPts();
  EXPECT_TRUE(timeline.ptsList().empty());
  EXPECT_EQ(timeline.TakeOutputPts(), 10);
  EXPECT_EQ(timeline.sideDataMap().size(), 2u);
  EXPECT_EQ(Describe(timeline.lastSideData()), Label(1));
}

// One recorded packet: its time and, when set, the label of its side data (a list
// of count 0 when the label is 0).
struct Packet {
  int64_t pts;
  std::optional<uint32_t> label;
};

ListSpec SpecFor(uint32_t label) { return label == 0 ? ListSpec{} : Label(label); }

struct SideDataCase {
  const char* name;
  std::vector<Packet> packets;
  std::map<int64_t, ListSpec> filed;
  std::optional<ListSpec> last;
};

class InputTimelineSideDataTest : public testing::TestWithParam<SideDataCase> {};

TEST_P(InputTimelineSideDataTest, FilesCopiesPerTime) {
  HeldSection held;
  InputTimeline timeline{held.section};
  for (const Packet& packet : GetParam().packets) {
    if (!packet.label) {
      timeline.RecordInputPacket(packet.pts, nullptr);
      continue;
    }
    HostList host(SpecFor(*packet.label));  // gone once the packet is recorded, as a host may free it
    timeline.RecordInputPacket(packet.pts, host.get());
  }

  std::map<int64_t, ListSpec> filed;
  for (const auto& [pts, list] : timeline.sideDataMap()) {
    ASSERT_NE(list, nullptr) << pts;
    filed[pts] = *Describe(list);
  }
  EXPECT_EQ(filed, GetParam().filed);
  EXPECT_EQ(Describe(timeline.lastSideData()), GetParam().last);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Packets, InputTimelineSideDataTest,
    testing::Values(
        SideDataCase{"NothingIsFiledBeforeAnySideData", {{0, {}}, {40, {}}}, {}, std::nullopt},
        SideDataCase{"SideDataIsCarriedForward", {{0, {}}, {40, 1}, {80, {}}, {120, 2}, {160, {}}},
                     {{40, Label(1)}, {80, Label(1)}, {120, Label(2)}, {160, Label(2)}}, Label(2)},
        SideDataCase{"SameTimeKeepsTheFirstListAndTheLastSideDataTakesTheSecond", {{40, 1}, {40, 2}},
                     {{40, Label(1)}}, Label(2)},
        SideDataCase{"EmptyListCountsAsSideData", {{0, 1}, {40, 0}, {80, {}}},
                     {{0, Label(1)}, {40, {}}, {80, {}}}, ListSpec{}}),
    [](const testing::TestParamInfo<SideDataCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(InputTimeline, DeliveredFramesTakeTheirListOrACopyOfTheLast) {
  HeldSection held;
  InputTimeline timeline{held.section};
  EXPECT_EQ(timeline.TakeSideDataFor(0), nullptr);  // nothing ever seen

  HostList first(Label(1)), second(Label(2));
  timeline.RecordInputPacket(0, first.get());
  timeline.RecordInputPacket(40, second.get());

  SideDataList* exact = timeline.TakeSideDataFor(0);
  EXPECT_EQ(Describe(exact), Label(1));
  EXPECT_EQ(timeline.sideDataMap().count(0), 0u);

  // Again for the same time (a picture that repeated the last time): a copy of the last.
  SideDataList* repeated = timeline.TakeSideDataFor(0);
  EXPECT_EQ(Describe(repeated), Label(2));
  EXPECT_NE(repeated, timeline.lastSideData());
  EXPECT_EQ(timeline.sideDataMap().size(), 1u);

  FreeSideDataList(exact);
  FreeSideDataList(repeated);
}

TEST(InputTimeline, FailedCopiesLeaveNoListBehind) {
  HostList host(Label(1));
  {
    // The copy for the last side data fails: nothing is filed for this packet.
    HeldSection held;
    InputTimeline timeline{held.section};
    alloc_test::ScopedNthAllocationFailure failure(1);
    timeline.RecordInputPacket(0, host.get());
    EXPECT_TRUE(failure.Triggered());
    EXPECT_EQ(timeline.lastSideData(), nullptr);
    EXPECT_TRUE(timeline.sideDataMap().empty());
  }
  {
    // The copy for the map fails (the fifth allocation: the first copy needs four):
    // the time is filed without a list, and delivery erases it and attaches nothing.
    HeldSection held;
    InputTimeline timeline{held.section};
    alloc_test::ScopedNthAllocationFailure failure(5);
    timeline.RecordInputPacket(0, host.get());
    EXPECT_TRUE(failure.Triggered());
    EXPECT_EQ(Describe(timeline.lastSideData()), Label(1));
    ASSERT_EQ(timeline.sideDataMap().count(0), 1u);
    EXPECT_EQ(timeline.sideDataMap().at(0), nullptr);

    EXPECT_EQ(timeline.TakeSideDataFor(0), nullptr);
    EXPECT_TRUE(timeline.sideDataMap().empty());
  }
}

TEST(InputTimeline, FreeSideDataMapEmptiesTheMapAndKeepsTheLast) {
  const auto before = alloc_test::LiveHeapBytes();
  {
    HeldSection held;
    InputTimeline timeline{held.section};
    HostList host(Label(3));
    timeline.RecordInputPacket(0, host.get());
    timeline.RecordInputPacket(40, nullptr);
    timeline.FreeSideDataMap();
    EXPECT_TRUE(timeline.sideDataMap().empty());
    EXPECT_EQ(Describe(timeline.lastSideData()), Label(3));
    timeline.RecordInputPacket(80, nullptr);
    EXPECT_EQ(timeline.sideDataMap().size(), 1u);
  }
  // The destructor freed the rest.
  EXPECT_EQ(alloc_test::LiveHeapBytes(), before);
}

// As the decoder uses it, picture after picture: a packet recorded with side data of one
// shape (or none, carrying the last forward), the time taken by the worker, the list taken
// for the frame, which frees the one it had. Only the copy that the frame takes allocates,
// once the timeline has seen as many waiting times; a Reset in between changes nothing of that.
TEST(InputTimeline, APictureAllocatesOnlyTheCopyThatItsFrameTakes) {
  HeldSection held;
  InputTimeline timeline{held.section};
  HostList sides[] = {HostList(Label(1)), HostList(Label(2))};
  long perCopy = alloc_test::ThreadAllocationCount();
  FreeSideDataList(CloneSideDataList(sides[0].get()));
  perCopy = alloc_test::ThreadAllocationCount() - perCopy;

  SideDataList* frameList = nullptr;
  uint32_t lastLabel = 0;
  long allocations = 0;
  int counted = 0;
  for (int64_t pts = 0; pts < 60; ++pts) {
    if (pts == 30) {
      // Times waiting when a Reset comes, forgotten; their side data stays filed.
      timeline.RecordInputPacket(1000, sides[0].get());
      timeline.RecordInputPacket(1001, nullptr);
      timeline.ClearPts();
      lastLabel = 1;
    }
    const bool bringsSideData = pts % 3 != 2;
    const uint32_t label = uint32_t(pts % 2 + 1);
    const long before = alloc_test::ThreadAllocationCount();
    timeline.RecordInputPacket(pts, bringsSideData ? sides[label - 1].get() : nullptr);
    const int64_t given = timeline.TakeOutputPts();
    SideDataList* list = timeline.TakeSideDataFor(given);
    FreeSideDataList(frameList);
    frameList = list;
    if (pts >= 2 && pts != 30) {
      allocations += alloc_test::ThreadAllocationCount() - before;
      ++counted;
    }
    if (bringsSideData) lastLabel = label;
    ASSERT_EQ(given, pts);
    EXPECT_EQ(Describe(list), Label(lastLabel)) << pts;
  }
  EXPECT_EQ(allocations, counted * perCopy);
  FreeSideDataList(frameList);
}

#ifndef NDEBUG
TEST(InputTimeline, RefusesCallsWithoutTheSectionHeld) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::function<void(InputTimeline&)> calls[] = {
      [](InputTimeline& t) { t.RecordInputPacket(1, nullptr); },
      [](InputTimeline& t) { t.TakeOutputPts(); },
      [](InputTimeline& t) { FreeSideDataList(t.TakeSideDataFor(1)); },
      [](InputTimeline& t) { t.ClearPts(); },
      [](InputTimeline& t) { t.FreeSideDataMap(); },
  };
  TrackedCriticalSection section;
  InputTimeline timeline{section};
  for (const auto& call : calls) EXPECT_DEATH(call(timeline), "HeldByCurrentThread");
}
#endif

}  // namespace
