// The pacing of the output side's queries while the component holds work.
#include <gmock/gmock.h>

#include <vector>

#include "decoder/poll_pacing.h"

namespace {

using Clock = CPollPacing::Clock;
using std::chrono::microseconds;

// The waits of one stretch of `queries` empty queries from `start`, each query made when the
// wait before it ended.
std::vector<uint32_t> Stretch(CPollPacing& pacing, Clock::time_point start, int queries,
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

TEST(PollPacing, AFirstStretchStartsShortAndDoublesUpToTheLongestWait) {
  CPollPacing pacing;
  Clock::time_point end;
  EXPECT_THAT(Stretch(pacing, Clock::time_point{}, 12, &end),
              testing::ElementsAre(100, 100, 200, 400, 800, 1600, 3200, 6400, 12800, 25600, 30000, 30000));
}

TEST(PollPacing, AStretchBeginsWithMostOfWhatRecentStretchesLasted) {
  CPollPacing pacing;
  const Clock::time_point start{};
  Clock::time_point end;
  Stretch(pacing, start, 4, &end);  // 100 + 100 + 200 + 400: 800 us
  pacing.OutputTaken(end);
  EXPECT_THAT(Stretch(pacing, end, 3, &end), testing::ElementsAre(600, 100, 200));
  pacing.OutputTaken(end);  // 900 us: the average moves a quarter of the way
  EXPECT_EQ(pacing.NextWaitUs(end), (800u * 3 + 900u) / 4 / 4 * 3);
}

TEST(PollPacing, OutputsWithoutAWaitAndForgottenStretchesTeachNothing) {
  CPollPacing pacing;
  Clock::time_point end;
  Stretch(pacing, Clock::time_point{}, 6, &end);
  pacing.Forget();  // the component gave everything back, say by a flush
  pacing.OutputTaken(end + microseconds(5000));
  EXPECT_EQ(pacing.NextWaitUs(end), CPollPacing::kShortestWaitUs);
}

}  // namespace
