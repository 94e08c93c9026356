// The pacing of the output side's queries while the component holds work.
#include <gmock/gmock.h>

#include <vector>

#include "decoder/poll_pacing.h"

namespace {

using Clock = PollPacing::Clock;
using std::chrono::microseconds;

// The waits of one stretch of `queries` empty queries from `start`, each query made when the
// wait before it ended.
std::vector<uint32_t> Stretch(PollPacing& pacing, Clock::time_point start, int queries,
                              Clock::time_point* end) {
  std::vector<uint32_t> waits;
  Clock::time_point now = start;
  for (int i = 0; i < queries; ++i) {
    waits.push_back(pacing.NextWaitUs(now));
    now += microseconds(waits.back());
  }
  *end = now;
  return waits;
}

TEST(PollPacing, AFirstStretchTakesShortStepsFor5MsThenStepsThatGrowByHalfUpToTheLongestWait) {
  PollPacing pacing;
  Clock::time_point end;
  const std::vector<uint32_t> waits = Stretch(pacing, Clock::time_point{}, 80, &end);
  // 50 steps of 100 us reach 5 ms; the query there is the first with a longer step.
  EXPECT_THAT(std::vector<uint32_t>(waits.begin(), waits.begin() + 50), testing::Each(100u));
  EXPECT_THAT(std::vector<uint32_t>(waits.begin() + 50, waits.begin() + 54),
              testing::ElementsAre(150, 225, 337, 505));
  EXPECT_EQ(waits.back(), PollPacing::kLongestWaitUs);
}

TEST(PollPacing, AStretchBeginsWithMostOfWhatAPictureTookLately) {
  PollPacing pacing;
  Clock::time_point now{};
  Clock::time_point end;
  Stretch(pacing, now, 16, &end);
  pacing.OutputTaken(now + microseconds(1600));  // the first picture counts half: 800 us
  now += microseconds(100000);
  // Three quarters of it, then steps of a quarter.
  EXPECT_THAT(Stretch(pacing, now, 3, &end), testing::ElementsAre(600, 200, 200));
  pacing.OutputTaken(now + microseconds(1200));  // longer: a quarter of the way, 900 us
  now += microseconds(100000);
  EXPECT_EQ(pacing.NextWaitUs(now), 900u / 4 * 3);
  pacing.OutputTaken(now + microseconds(400));  // shorter: believed at once
  now += microseconds(100000);
  EXPECT_EQ(pacing.NextWaitUs(now), 400u / 4 * 3);
}

TEST(PollPacing, OutputsWithoutAWaitAndForgottenStretchesTeachNothing) {
  PollPacing pacing;
  Clock::time_point end;
  Stretch(pacing, Clock::time_point{}, 6, &end);
  pacing.Forget();  // the component gave everything back, say by a flush
  pacing.OutputTaken(end + microseconds(5000));
  EXPECT_EQ(pacing.NextWaitUs(end), PollPacing::kShortestWaitUs);
}

}  // namespace
