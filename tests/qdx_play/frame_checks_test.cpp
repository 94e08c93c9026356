// The host's model of what each frame must carry, against frames built here as a correct
// plug-in would deliver them, and against the faults it must catch.
#include "frame_checks.h"

#include <gtest/gtest.h>

#include <vector>

#include "side_data_tag.h"

namespace qdxplay {
namespace {

struct Delivery {
  int64_t pts;
  long sideDataIndex;  // -1: no side data
};

class FrameChecksTest : public ::testing::Test {
 protected:
  // A delivered Direct3D 11 frame of 64x48 with the given time and side data.
  bool Deliver(FrameChecks& checks, const Delivery& delivery, std::string* problem = nullptr) {
    DecodedFrame frame{};
    frame.version = kDecodedFrameVersion;
    frame.kind = kFrameKindD3D11Texture;
    frame.field16 = 4;
    frame.field80 = 1;
    frame.surface = &surface_;
    frame.width = 64;
    frame.height = 48;
    frame.pitch = 64;
    frame.pts = frame.pts2 = delivery.pts;
    std::unique_ptr<PacketIndexSideData> sideData;
    if (delivery.sideDataIndex >= 0) {
      sideData = std::make_unique<PacketIndexSideData>(uint64_t(delivery.sideDataIndex));
      frame.sideData = sideData->list();
    }
    std::string ignored;
    return checks.Check(frame, problem ? problem : &ignored);
  }

  int surface_ = 0;
};

// Times 40, 0, 80, 0 fed in that order come back 0, 0, 40, 80. The first time 0 carries the
// first packet of that time's side data; the second finds its entry taken and carries the
// most recent packet's; a picture beyond the times repeats the last time.
TEST_F(FrameChecksTest, AcceptsWhatTheTimestampRulesAssign) {
  FrameChecks checks(kFrameKindD3D11Texture);
  const int64_t times[] = {40, 0, 80, 0};
  for (uint64_t index = 0; index < 4; ++index) checks.Fed(times[index], index);
  for (const Delivery& delivery :
       {Delivery{0, 1}, Delivery{0, 3}, Delivery{40, 0}, Delivery{80, 2}, Delivery{80, 3}})
    EXPECT_TRUE(Deliver(checks, delivery)) << delivery.pts;
}

// The worker may stamp a picture while no time waits, before the host feeds the next packet;
// that picture repeats the last time and carries the side data of the latest packet.
TEST_F(FrameChecksTest, AcceptsARepeatStampedBeforeTheNextPacket) {
  FrameChecks checks(kFrameKindD3D11Texture);
  checks.Fed(0, 0);
  EXPECT_TRUE(Deliver(checks, {0, 0}));
  checks.Fed(1, 1);
  EXPECT_TRUE(Deliver(checks, {0, 1}));
  EXPECT_TRUE(Deliver(checks, {1, 1}));
}

TEST_F(FrameChecksTest, FramesBeforeAnyPacketCarryNoSideDataAndTimeZero) {
  FrameChecks checks(kFrameKindD3D11Texture);
  EXPECT_TRUE(Deliver(checks, {0, -1}));
  EXPECT_FALSE(Deliver(checks, {0, 0}));
}

TEST_F(FrameChecksTest, ResetDropsWaitingTimesButKeepsFiledSideData) {
  FrameChecks checks(kFrameKindD3D11Texture);
  checks.Fed(0, 0);
  checks.Fed(1, 1);
  EXPECT_TRUE(Deliver(checks, {0, 0}));
  checks.Reset();
  checks.Fed(10, 2);
  EXPECT_TRUE(Deliver(checks, {10, 2}));
  EXPECT_TRUE(Deliver(checks, {10, 2})) << "nothing waits: the last time again, the latest side data";
}

// A host's calls in order: 'F' feeds a packet (time, index), 'D' takes a frame (time, the
// packet index its side data carries).
struct Step {
  char call;
  int64_t time;
  long index;
};

struct TimeScenario {
  const char* name;
  std::vector<Step> steps;
  bool lastFrameFails;  // every frame before the last passes
};

class FrameChecksTimeTest : public FrameChecksTest, public ::testing::WithParamInterface<TimeScenario> {};

// The worker stamps pictures ahead of the host's calls, so a packet with a smaller time (a
// damaged container's) may come after pictures that were stamped without it.
TEST_P(FrameChecksTimeTest, FollowsEveryMomentOfStamping) {
  FrameChecks checks(kFrameKindD3D11Texture);
  const std::vector<Step>& steps = GetParam().steps;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    if (step.call == 'F') {
      checks.Fed(step.time, uint64_t(step.index));
      continue;
    }
    std::string problem;
    const bool passes = Deliver(checks, {step.time, step.index}, &problem);
    const bool shouldFail = GetParam().lastFrameFails && i + 1 == steps.size();
    EXPECT_EQ(passes, !shouldFail) << "step " << i << ": " << problem;
    if (shouldFail) {
      EXPECT_FALSE(problem.empty());
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Scenarios, FrameChecksTimeTest,
    ::testing::Values(
        TimeScenario{"StampedBeforeASmallerTimeCame",
                     {{'F', 10, 0},
                      {'F', 11, 1},
                      {'F', 12, 2},
                      {'F', 5, 3},
                      {'D', 10, 0},
                      {'D', 11, 1},
                      {'D', 5, 3},
                      {'D', 12, 2}},
                     false},
        TimeScenario{"SmallerTimeTakenAtOnce",
                     {{'F', 10, 0},
                      {'F', 11, 1},
                      {'F', 12, 2},
                      {'F', 5, 3},
                      {'D', 10, 0},
                      {'D', 5, 3},
                      {'D', 11, 1},
                      {'D', 12, 2}},
                     false},
        TimeScenario{
            "RepeatStampedBeforeTheTimeWentDown",
            {{'F', 10, 0}, {'F', 11, 1}, {'F', 5, 2}, {'D', 10, 0}, {'D', 11, 1}, {'D', 11, 2}, {'D', 5, 2}},
            false},
        // Two moments with as many times fed and other times waiting: both are followed.
        TimeScenario{"EqualTimesEitherRepeatedOrTaken",
                     {{'F', 1, 0}, {'D', 1, 0}, {'F', 1, 1}, {'F', 1, 2}, {'D', 1, 1}, {'F', 0, 3},
                      {'D', 0, 3}, {'D', 1, 3}, {'F', 2, 4}, {'D', 2, 4}}, false},
        TimeScenario{"LargerTimeWhileASmallerOneWaited", {{'F', 5, 0}, {'F', 10, 1}, {'D', 10, 1}}, true},
        TimeScenario{"SkipsAWaitingTime", {{'F', 10, 0}, {'F', 11, 1}, {'F', 5, 2}, {'D', 11, 1}}, true},
        TimeScenario{"TakesATimeTwiceWhileAnotherWaits",
                     {{'F', 10, 0}, {'F', 11, 1}, {'F', 5, 2}, {'D', 10, 0}, {'D', 5, 2}, {'D', 5, 2}},
                     true},
        TimeScenario{"RepeatsAnOldTime",
                     {{'F', 10, 0}, {'F', 11, 1}, {'D', 10, 0}, {'D', 11, 1}, {'D', 10, 1}},
                     true}),
    [](const ::testing::TestParamInfo<TimeScenario>& info) { return std::string(info.param.name); });
// clang-format on

struct FaultCase {
  const char* name;
  Delivery delivery;
};

class FrameChecksFaultTest : public FrameChecksTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FrameChecksFaultTest, CatchesIt) {
  FrameChecks checks(kFrameKindD3D11Texture);
  checks.Fed(0, 0);
  checks.Fed(1, 1);
  std::string problem;
  EXPECT_FALSE(Deliver(checks, GetParam().delivery, &problem));
  EXPECT_FALSE(problem.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FrameChecksFaultTest,
    ::testing::Values(FaultCase{"NotTheSmallestTime", {1, 1}}, FaultCase{"TimeNeverFed", {7, 0}},
                      FaultCase{"OtherPacketsSideData", {0, 1}}, FaultCase{"NoSideData", {0, -1}}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(FrameChecksTest, CatchesAFrameOfTheWrongKind) {
  FrameChecks checks(kFrameKindD3D9Surface);
  checks.Fed(0, 0);
  std::string problem;
  EXPECT_FALSE(Deliver(checks, {0, 0}, &problem));
  EXPECT_NE(problem.find("kind"), std::string::npos);
}

}  // namespace
}  // namespace qdxplay
