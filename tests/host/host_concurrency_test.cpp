// The host stand-in under calls from several threads: no message lost, each thread's in
// its order; the slow-description probe that the creation-lock test relies on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "host_control.h"
#include "platform/host_services.h"

namespace {

class HostConcurrencyTest : public ::testing::Test {
 protected:
  void SetUp() override { qdx::host::Reset(); }
  void TearDown() override { qdx::host::Reset(); }
};

TEST_F(HostConcurrencyTest, ConcurrentLogsAreAllKeptInEachThreadsOrder) {
  constexpr int kThreads = 4, kLines = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) HostLog(W("%d %d"), t, i);
    });
  // Reading while others write is allowed too.
  for (int i = 0; i < 20; ++i) qdx::host::LogLines();
  for (std::thread& thread : threads) thread.join();

  const std::vector<std::string> lines = qdx::host::LogLines();
  ASSERT_EQ(lines.size(), size_t{kThreads * kLines});
  std::vector<int> next(kThreads, 0);
  for (const std::string& line : lines) {
    int thread = -1, index = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d", &thread, &index), 2) << line;
    ASSERT_EQ(index, next[thread]++) << "thread " << thread << " out of order";
  }
}

TEST_F(HostConcurrencyTest, SlowDescriptionsShowOverlappingCallers) {
  qdx::host::SetDeviceInfoDelay(50);
  std::thread first([] { GetD3D11DeviceInfo(nullptr); });
  std::thread second([] { GetD3D9DeviceInfo(nullptr); });
  first.join();
  second.join();
  EXPECT_EQ(qdx::host::MaxConcurrentDeviceInfoCalls(), 2u);
  qdx::host::Reset();
  EXPECT_EQ(qdx::host::MaxConcurrentDeviceInfoCalls(), 0u);
}

}  // namespace
