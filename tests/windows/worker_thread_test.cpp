// The worker is a thread of the host's process: Create starts it, and with it the runtime's
// decoding thread; Destroy stops both and waits for them.
#include <gtest/gtest.h>

#include <set>

#include "decoding_fixture.h"
#include "process_threads.h"

namespace qdx::wintest {
namespace {

const StreamCase kStream = {"D3D11_MPEG2_NV12",    SharedDevice::D3D11, kFourccMPV2, 0, 8,
                            kFrameKindD3D11Texture};

class WorkerThreads : public DecodingFixture {};

TEST_F(WorkerThreads, CreateStartsThreadsThatDestroyEnds) {
  // Wine starts helper threads of its own the first time a process uses WMI or copies on a
  // device, and keeps them; one decoder made and destroyed beforehand leaves them running.
  StartDecoding(kStream);
  Submit(0, 0);
  EXPECT_EQ(CollectFrames(1, 10000), 1);
  FinishDecoding();

  const std::set<DWORD> before = ThreadsOfThisProcess();
  StartDecoding(kStream);
  std::set<DWORD> started;
  for (DWORD thread : ThreadsOfThisProcess()) {
    if (!before.count(thread)) started.insert(thread);
  }
  EXPECT_GE(started.size(), 2u) << "Create started fewer threads than the worker and the runtime's decoder";
  Submit(1, 10);
  EXPECT_EQ(CollectFrames(1, 10000), 1);
  FinishDecoding();

  const std::set<DWORD> after = ThreadsOfThisProcess();
  for (DWORD thread : started)
    EXPECT_EQ(after.count(thread), 0u) << "thread " << thread << " outlives Destroy";
}

}  // namespace
}  // namespace qdx::wintest
