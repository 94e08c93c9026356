// TrackedCriticalSection: held by the thread that entered it, through nested entries,
// and by no other thread; asked from other threads while it changes hands (TSan runs it).
#include "threading/tracked_critical_section.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "threading/single_lock.h"

namespace {

TEST(TrackedCriticalSectionTest, HeldByTheEnteringThreadUntilItsLastLeave) {
  TrackedCriticalSection section;
  EXPECT_FALSE(section.HeldByCurrentThread());
  {
    CSingleLock outer(&section);
    {
      CSingleLock inner(&section);
      EXPECT_TRUE(section.HeldByCurrentThread());
    }
    EXPECT_TRUE(section.HeldByCurrentThread());  // the outer entry still holds it
    bool heldElsewhere = true;
    std::thread other([&] { heldElsewhere = section.HeldByCurrentThread(); });
    other.join();
    EXPECT_FALSE(heldElsewhere);
  }
  EXPECT_FALSE(section.HeldByCurrentThread());
}

TEST(TrackedCriticalSectionTest, EachHolderSeesItselfAndOnlyItself) {
  TrackedCriticalSection section;
  std::atomic<bool> stop{false};
  std::atomic<int> wrongAnswers{0};
  // One thread asks without entering, while two others take turns holding it.
  std::thread observer([&] {
    while (!stop) {
      if (section.HeldByCurrentThread()) ++wrongAnswers;
    }
  });
  auto holder = [&] {
    for (int i = 0; i < 2000; ++i) {
      CSingleLock lock(&section);
      if (!section.HeldByCurrentThread()) ++wrongAnswers;
    }
    if (section.HeldByCurrentThread()) ++wrongAnswers;
  };
  std::thread first(holder);
  std::thread second(holder);
  first.join();
  second.join();
  stop = true;
  observer.join();
  EXPECT_EQ(wrongAnswers.load(), 0);
}

}  // namespace
