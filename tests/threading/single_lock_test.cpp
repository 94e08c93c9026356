// CSingleLock: holds its critical section for its scope and leaves it exactly once,
// also when the scope is left by an exception.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "threading/single_lock.h"

namespace {

// Another thread that tries to enter the section; tells whether it got in in time.
class Contender {
 public:
  explicit Contender(CRITICAL_SECTION* section)
      : thread_([this, section] {
          EnterCriticalSection(section);
          SetEvent(entered_);
          LeaveCriticalSection(section);
        }) {}
  ~Contender() {
    thread_.join();
    CloseHandle(entered_);
  }
  bool EnteredWithin(DWORD milliseconds) {
    return WaitForSingleObject(entered_, milliseconds) == WAIT_OBJECT_0;
  }

 private:
  HANDLE entered_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread thread_;
};

class SingleLockTest : public ::testing::Test {
 protected:
  SingleLockTest() { InitializeCriticalSection(&section_); }
  ~SingleLockTest() override { DeleteCriticalSection(&section_); }
  CRITICAL_SECTION section_;
};

TEST_F(SingleLockTest, HoldsForItsScopeAndAllowsReentry) {
  auto lock = std::make_unique<CSingleLock>(&section_);
  {
    CSingleLock again(&section_);  // the owner may enter again
  }
  Contender other(&section_);
  EXPECT_FALSE(other.EnteredWithin(30));
  lock.reset();
  EXPECT_TRUE(other.EnteredWithin(5000));
}

TEST_F(SingleLockTest, LeavesExactlyOnceDuringUnwinding) {
  EnterCriticalSection(&section_);  // an outer hold that must survive the unwinding
  EXPECT_THROW(
      {
        CSingleLock lock(&section_);
        throw std::runtime_error("leave the scope");
      },
      std::runtime_error);
  {
    Contender other(&section_);
    EXPECT_FALSE(other.EnteredWithin(30)) << "the unwinding left the section more than once";
    LeaveCriticalSection(&section_);
    EXPECT_TRUE(other.EnteredWithin(5000)) << "the unwinding did not leave the section";
  }
}

}  // namespace
