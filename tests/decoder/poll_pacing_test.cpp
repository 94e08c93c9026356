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

TEST(PollPacing, OutputsWithoutAWaitAndForgottenStretchesTeachNothing) {
  PollPacing pacing;
  Clock::time_point end;
  Stretch(pacing, Clock::time_point{}, 6, &end);
  pacing.Forget();  // the component gave everything back, say by a flush
  pacing.OutputTaken(end + microseconds(5000));
  EXPECT_EQ(pacing.NextWaitUs(end), PollPacing::kShortestWaitUs);
}

// A component that makes each picture `pictureUs` (give or take a few per cent) after the
// worker began to wait for it, the picture time changing to `laterPictureUs` halfway, and a
// timer that ends every wait `latenessUs` late; with `slowEvery`, every such picture takes
// ten times as long (a component delayed now and then). The worker queries, waits what the
// pacing says when it finds nothing, and begins the next stretch right after each output.
// Measured on the ordinary pictures: the slow ones must not make them late.
struct PacedComponentCase {
  uint32_t pictureUs;
  uint32_t laterPictureUs;
  uint32_t latenessUs;
  int slowEvery;
};

class PollPacingAgainstAComponent : public testing::TestWithParam<PacedComponentCase> {};

TEST_P(PollPacingAgainstAComponent, FindsMostPicturesWithOneWakeUpSoonAfterTheyAreReady) {
  const PacedComponentCase& c = GetParam();
  PollPacing pacing;
  Clock::time_point now{};
  constexpr int kPictures = 400;
  constexpr int kWarmUp = 40;  // of each half: what the pacing needs to learn the time
  uint64_t wakeUps = 0, delayUs = 0, measured = 0;
  uint32_t longestWaitUs = 0, shortestWaitUs = PollPacing::kLongestWaitUs;
  for (int i = 0; i < kPictures; ++i) {
    const uint32_t pictureUs = i < kPictures / 2 ? c.pictureUs : c.laterPictureUs;
    const int jitterPercent = int((i * 7919u) % 11) - 5;  // -5 .. +5, spread evenly
    const bool slow = c.slowEvery && i % c.slowEvery == 0;
    const Clock::time_point ready =
        now + microseconds((pictureUs + int64_t(pictureUs) * jitterPercent / 100) * (slow ? 10 : 1));
    uint64_t pictureWakeUps = 0;
    while (now < ready) {
      const uint32_t wait = pacing.NextWaitUs(now);
      longestWaitUs = std::max(longestWaitUs, wait);
      shortestWaitUs = std::min(shortestWaitUs, wait);
      now += microseconds(wait + c.latenessUs);
      ++pictureWakeUps;
    }
    pacing.OutputTaken(now);
    if (i % (kPictures / 2) >= kWarmUp && !slow) {
      wakeUps += pictureWakeUps;
      delayUs += std::chrono::duration_cast<microseconds>(now - ready).count();
      ++measured;
    }
    now += microseconds(10);  // the copy
  }
  const double wakeUpsPerPicture = double(wakeUps) / double(measured);
  const double meanDelayUs = double(delayUs) / double(measured);
  const uint32_t laterUs = std::max(c.pictureUs, c.laterPictureUs);
  EXPECT_LE(wakeUpsPerPicture, 1.4);
  EXPECT_GE(wakeUpsPerPicture, 1.0);
  EXPECT_LE(meanDelayUs, laterUs / 8 + 60) << wakeUpsPerPicture << " wake-ups a picture";
  EXPECT_LE(longestWaitUs, PollPacing::kLongestWaitUs);
  EXPECT_GE(shortestWaitUs, PollPacing::kShortestWaitUs);  // never a wait that is no wait
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PollPacingAgainstAComponent,
    testing::Values(PacedComponentCase{250, 250, 0, 0}, PacedComponentCase{250, 250, 150, 0},
                    PacedComponentCase{1000, 1000, 80, 0}, PacedComponentCase{5000, 5000, 80, 0},
                    PacedComponentCase{1000, 2500, 80, 0}, PacedComponentCase{2500, 600, 80, 0},
                    PacedComponentCase{300, 300, 80, 7}, PacedComponentCase{1000, 1000, 80, 5},
                    PacedComponentCase{100, 500, 80, 0}, PacedComponentCase{300, 1000, 70, 0}));

TEST(PollPacing, APictureHeldBackLongRaisesTheTimeLearntByASixtyFourth) {
  PollPacing pacing;
  Clock::time_point now{};
  Clock::time_point end;
  // The first picture counts half: 1000 us learnt from a stretch of 2 ms.
  Stretch(pacing, now, 20, &end);
  pacing.OutputTaken(now + microseconds(2000));
  now += microseconds(100000);
  // 1000 us, and a sixteenth past it.
  EXPECT_EQ(pacing.NextWaitUs(now), 1062u);
  // Held back for 20 ms: the steps had begun to grow.
  Clock::time_point query = now + microseconds(1062);
  while (query < now + microseconds(20000)) query += microseconds(pacing.NextWaitUs(query));
  pacing.OutputTaken(query);
  now += microseconds(100000);
  // 1015 us, and a sixteenth past it; believed wholly, about 20 ms.
  EXPECT_EQ(pacing.NextWaitUs(now), 1078u);
}

TEST(PollPacing, AStepThatEndsFarTooLateTeachesNoLongerTime) {
  PollPacing pacing;
  Clock::time_point now{};
  Clock::time_point end;
  Stretch(pacing, now, 20, &end);
  pacing.OutputTaken(now + microseconds(2000));  // 1000 us learnt
  now += microseconds(100000);
  ASSERT_EQ(pacing.NextWaitUs(now), 1062u);  // finds nothing
  const uint32_t step = pacing.NextWaitUs(now + microseconds(1062));
  ASSERT_EQ(step, 125u);
  // The step ends 5 ms late (the machine was busy) and finds the picture: it was ready
  // after 1062 us, and at most 125 us later had the wait ended in time.
  pacing.OutputTaken(now + microseconds(1062 + step + 5000));
  now += microseconds(100000);
  EXPECT_LT(pacing.NextWaitUs(now), 1200u);
}

}  // namespace
