// OutputQueue: which pooled destination fits a picture, the ready copies delivered
// oldest first with the times queued beside them, the lent surface going back to the
// pool, and the debug check that the guarding section is held.
#include "decoder/output_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/amfrt/runtime_fixture.h"
#include "tests/stream/allocation_failure.h"
#include "threading/single_lock.h"

namespace {

using amfrt_test::Device;
using Surface = OutputQueue::Surface;

struct Shape {
  amf::AMF_SURFACE_FORMAT format;
  amf::amf_int32 width;
  amf::amf_int32 height;
};

class OutputQueueTest : public amfrt_test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    context_ = NewContext(Device::Dx11);
  }
  void ReleaseAll() override {
    held_.clear();
    queue_.ReleaseAll();
    context_.Reset();
    RuntimeTest::ReleaseAll();
  }

  // A new surface of that shape; the test keeps a reference to compare identities.
  amf::AMFSurface* NewSurface(const Shape& shape) {
    Surface surface;
    EXPECT_EQ(context_->AllocSurface(amf::AMF_MEMORY_DX11, shape.format, shape.width, shape.height,
                                     surface.ReleaseAndGetAddressOf()),
              amf::AMF_OK);
    held_.push_back(surface);
    return surface.Get();
  }
  // Surfaces are put in the pool, and taken back out, under the section.
  void Pool(amf::AMFSurface* surface) { queue_.GiveBack(Surface(surface)); }
  std::vector<amf::AMFSurface*> DrainPool() {
    std::vector<amf::AMFSurface*> order;
    std::list<Surface> all;
    queue_.TakeFittingDestination(amf::AMF_SURFACE_UNKNOWN, -1, -1, all);
    for (const Surface& surface : all) order.push_back(surface.Get());
    return order;
  }

  TrackedCriticalSection section_;
  OutputQueue queue_{section_};
  qdx::AMFPtr<amf::AMFContext> context_;
  std::vector<Surface> held_;
};

constexpr Shape kNv12Wide{amf::AMF_SURFACE_NV12, 64, 32};

TEST_F(OutputQueueTest, TakesTheFirstFittingDestinationAndSetsAsideThoseBeforeIt) {
  struct Case {
    const char* name;
    Shape wanted;
    int taken;  // index in the pool, -1 for none
    std::vector<int> unfit;
    std::vector<int> left;
  };
  const std::vector<Shape> pool = {
      {amf::AMF_SURFACE_NV12, 32, 32}, kNv12Wide, {amf::AMF_SURFACE_P010, 64, 32}, kNv12Wide};
  const Case cases[] = {
      {"first fitting after an unfit one", kNv12Wide, 1, {0}, {2, 3}},
      {"fits the first", {amf::AMF_SURFACE_NV12, 32, 32}, 0, {}, {1, 2, 3}},
      {"format alone differs", {amf::AMF_SURFACE_P010, 64, 32}, 2, {0, 1}, {3}},
      {"width alone differs", {amf::AMF_SURFACE_NV12, 48, 32}, -1, {0, 1, 2, 3}, {}},
      {"height alone differs", {amf::AMF_SURFACE_NV12, 64, 16}, -1, {0, 1, 2, 3}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSingleLock lock(&section_);
    std::vector<amf::AMFSurface*> surfaces;
    for (const Shape& shape : pool) {
      surfaces.push_back(NewSurface(shape));
      Pool(surfaces.back());
    }
    std::list<Surface> unfit;
    const Surface taken =
        queue_.TakeFittingDestination(c.wanted.format, c.wanted.width, c.wanted.height, unfit);
    EXPECT_EQ(taken.Get(), c.taken < 0 ? nullptr : surfaces[c.taken]);
    std::vector<amf::AMFSurface*> expectedUnfit, actualUnfit;
    for (int i : c.unfit) expectedUnfit.push_back(surfaces[i]);
    for (const Surface& surface : unfit) actualUnfit.push_back(surface.Get());
    EXPECT_EQ(actualUnfit, expectedUnfit);
    std::vector<amf::AMFSurface*> expectedLeft;
    for (int i : c.left) expectedLeft.push_back(surfaces[i]);
    EXPECT_EQ(DrainPool(), expectedLeft);
  }
}

TEST_F(OutputQueueTest, DeliversOldestFirstWithItsTimeAndPoolsTheLentSurfaceOnTheNextTake) {
  CSingleLock lock(&section_);
  amf::AMFSurface* first = NewSurface(kNv12Wide);
  amf::AMFSurface* second = NewSurface(kNv12Wide);
  Surface surface;
  int64_t pts = -1;
  EXPECT_FALSE(queue_.TakeOldest(surface, pts));
  EXPECT_EQ(pts, -1);

  // Times out of order stay with the copies they were queued with.
  queue_.Queue(Surface(first), 2000);
  queue_.Queue(Surface(second), 1000);
  ASSERT_TRUE(queue_.TakeOldest(surface, pts));
  EXPECT_EQ(surface.Get(), first);
  EXPECT_EQ(pts, 2000);
  queue_.Lend(surface);
  EXPECT_EQ(queue_.PooledCount(), 0u);

  ASSERT_TRUE(queue_.TakeOldest(surface, pts));
  EXPECT_EQ(surface.Get(), second);
  EXPECT_EQ(pts, 1000);
  EXPECT_EQ(queue_.Lent().Get(), nullptr);
  EXPECT_EQ(DrainPool(), std::vector<amf::AMFSurface*>{first});

  // With nothing ready, the host keeps its last frame.
  queue_.Lend(surface);
  EXPECT_FALSE(queue_.TakeOldest(surface, pts));
  EXPECT_EQ(queue_.Lent().Get(), second);
}

TEST_F(OutputQueueTest, ReturnAllPoolsReadyCopiesThenTheLentOneAndForgetsTheirTimes) {
  CSingleLock lock(&section_);
  amf::AMFSurface* pooled = NewSurface(kNv12Wide);
  amf::AMFSurface* lent = NewSurface(kNv12Wide);
  amf::AMFSurface* readyA = NewSurface(kNv12Wide);
  amf::AMFSurface* readyB = NewSurface(kNv12Wide);
  Pool(pooled);
  queue_.Lend(Surface(lent));
  queue_.Queue(Surface(readyA), 1);
  queue_.Queue(Surface(readyB), 2);

  queue_.ReturnAllToPool();
  EXPECT_EQ(queue_.ReadyCount(), 0u);
  EXPECT_EQ(queue_.Lent().Get(), nullptr);
  Surface surface;
  int64_t pts = 0;
  EXPECT_FALSE(queue_.TakeOldest(surface, pts));
  EXPECT_EQ(DrainPool(), (std::vector<amf::AMFSurface*>{pooled, readyA, readyB, lent}));

  // A copy queued afterwards carries its own time, not one of the forgotten ones.
  queue_.Queue(Surface(readyA), 7);
  ASSERT_TRUE(queue_.TakeOldest(surface, pts));
  EXPECT_EQ(surface.Get(), readyA);
  EXPECT_EQ(pts, 7);
}

TEST_F(OutputQueueTest, PicturesMovingThroughTheQueueAllocateNothingOnceItCarriedThemOnce) {
  CSingleLock lock(&section_);
  for (int i = 0; i < 3; ++i) Pool(NewSurface(kNv12Wide));
  // The worker takes a destination and queues its copy; the host takes the oldest and
  // holds it, giving the one it held before back to the pool.
  auto onePicture = [&](int64_t time) {
    std::list<Surface> unfit;
    Surface destination =
        queue_.TakeFittingDestination(kNv12Wide.format, kNv12Wide.width, kNv12Wide.height, unfit);
    ASSERT_TRUE(destination);
    queue_.Queue(std::move(destination), time);
    Surface oldest;
    int64_t pts = -1;
    ASSERT_TRUE(queue_.TakeOldest(oldest, pts));
    EXPECT_EQ(pts, time);
    queue_.Lend(std::move(oldest));
  };
  for (int64_t time = 0; time < 3; ++time) onePicture(time);
  const long before = alloc_test::ThreadAllocationCount();
  for (int64_t time = 3; time < 50; ++time) onePicture(time);
  EXPECT_EQ(alloc_test::ThreadAllocationCount() - before, 0);
  // A reset in between gives back what the nodes held, and leaves them for later use.
  queue_.Queue(Surface(NewSurface(kNv12Wide)), 99);
  queue_.ReturnAllToPool();
  const long afterReset = alloc_test::ThreadAllocationCount();
  for (int64_t time = 100; time < 120; ++time) onePicture(time);
  EXPECT_EQ(alloc_test::ThreadAllocationCount() - afterReset, 0);
  EXPECT_EQ(queue_.PooledCount(), 3u);
}

#ifndef NDEBUG
TEST_F(OutputQueueTest, RefusesUseWithoutTheSectionHeldByTheCaller) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(queue_.ReadyCount(), "HeldByCurrentThread");
  // Held by another thread is not held by the caller.
  HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    CSingleLock lock(&section_);
    SetEvent(entered);
    WaitForSingleObject(release, INFINITE);
  });
  ASSERT_EQ(WaitForSingleObject(entered, 5000), WAIT_OBJECT_0);
  EXPECT_DEATH(queue_.ReadyCount(), "HeldByCurrentThread");
  SetEvent(release);
  holder.join();
  CloseHandle(entered);
  CloseHandle(release);
}
#endif

}  // namespace
