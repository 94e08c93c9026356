// Critical sections: recursive on the owning thread, exclusive between threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace {

class CriticalSectionTest : public ::testing::Test {
 protected:
  CriticalSectionTest() { InitializeCriticalSection(&section_); }
  ~CriticalSectionTest() override { DeleteCriticalSection(&section_); }
  CRITICAL_SECTION section_;
};

TEST_F(CriticalSectionTest, OwnerMayEnterAgainAndOthersWaitUntilFullyLeft) {
  EnterCriticalSection(&section_);
  EnterCriticalSection(&section_);
  std::atomic<bool> entered{false};
  // Started while the section is entered twice, so it has to block until both entries are left.
  std::thread other([&] {
    EnterCriticalSection(&section_);
    entered = true;
    LeaveCriticalSection(&section_);
  });
  LeaveCriticalSection(&section_);
  // Gives the other thread time to get in wrongly. If it starts late the check proves less, but
  // the test does not fail.
  Sleep(30);
  EXPECT_FALSE(entered.load()) << "one Leave of two Enters must keep the section held";
  LeaveCriticalSection(&section_);
  // Joined before the section is deleted by the fixture and before `entered` goes out of scope.
  other.join();
  EXPECT_TRUE(entered.load());
}

TEST_F(CriticalSectionTest, ExcludesConcurrentWriters) {
  long counter = 0;  // deliberately not atomic: the section is the only protection
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        EnterCriticalSection(&section_);
        ++counter;
        LeaveCriticalSection(&section_);
      }
    });
  for (std::thread& t : threads) t.join();
  // All threads are joined, so the plain read is in order. Two increments that overlapped could
  // lose one and leave less than 80000.
  EXPECT_EQ(counter, 4 * 20000);
}

}  // namespace
