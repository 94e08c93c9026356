// A host that drives each instance from two threads of its own, through the entry points:
// one feeds packets and now and then the end of the stream, and goes on feeding after it;
// the other takes frames, reads the last error and resets. Several instances at once, each
// created and destroyed in turn. Meant for ThreadSanitizer (label "concurrency") and
// AddressSanitizer; the fixture checks that no object is left alive.
#include <gmock/gmock.h>

#include <atomic>
#include <future>
#include <thread>

#include "boundary/entry_points.h"
#include "decoder_fixture.h"
#include "decoder_log.h"
#include "platform/host_errors.h"
#include "stream_records.h"

namespace decoder_test {
namespace {

constexpr int kInstances = 4;
constexpr int kLifetimes = 4;  // instances that each host creates and destroys in turn
constexpr int kSegments = 16;  // fed while the other thread resets; every other one ends the stream
constexpr int kPacketsPerSegment = 10;
constexpr int kTimesPerSegment = 1000;

int64_t TimeOf(int segment, int packet) { return int64_t(segment) * kTimesPerSegment + packet; }
// Payloads differ for every packet of a lifetime, so that each model picture can be told apart.
int PayloadIndex(int segment, int packet) { return segment * kPacketsPerSegment + packet; }

std::vector<uint8_t> UnitOf(uint32_t fourcc, int index) {
  return fourcc == kFourccH264 ? H264AccessUnitFor(index) : PayloadFor(index);
}

// How the component answers the resets of the controlling thread.
struct ResetCase {
  const char* name;
  // Every n-th Flush of the process fails, so that those resets rebuild the instance while
  // the feeding thread goes on; 0 for none.
  int failedFlushEvery;
};

class HostThreadsTest : public DecoderTest {
 protected:
  // The feeding thread: every PutData is accepted, also after the end of the stream;
  // while a reset rebuilds the instance, it may be refused.
  static void Feed(CAMFDecoder* handle, uint32_t fourcc, const ResetCase& resets) {
    const auto expectAccepted = [&](int32_t result, int segment, int packet) {
      if (resets.failedFlushEvery && result == -1) return;
      EXPECT_EQ(result, 0) << "segment " << segment << " packet " << packet;
    };
    for (int segment = 0; segment < kSegments; ++segment) {
      for (int packet = 0; packet < kPacketsPerSegment; ++packet) {
        Packet record(UnitOf(fourcc, PayloadIndex(segment, packet)), TimeOf(segment, packet));
        expectAccepted(PutData(handle, record.get()), segment, packet);
      }
      if (segment % 2) expectAccepted(PutData(handle, nullptr), segment, kPacketsPerSegment);
    }
  }

  // The controlling thread, until `fed`: frames carry times that the host gave, ascending
  // between two resets; no error is reported but that of a failed flush.
  static void Control(CAMFDecoder* handle, const ResetCase& resets, const std::atomic<bool>& fed) {
    const uint32_t expectedError = resets.failedFlushEvery ? HostError::kFlushFailed : 0u;
    int64_t last = -1;
    for (int step = 1; !fed; ++step) {
      if (const DecodedFrame* frame = GetFrame(handle)) {
        const int64_t segment = frame->pts / kTimesPerSegment;
        EXPECT_TRUE(segment < kSegments && frame->pts % kTimesPerSegment < kPacketsPerSegment)
            << "time " << frame->pts << " was never given";
        EXPECT_GT(frame->pts, last) << "frames out of order since the last reset";
        last = frame->pts;
      }
      uint32_t code = 0;
      EXPECT_EQ(LastError(handle, &code), 1);
      EXPECT_TRUE(code == 0 || code == expectedError) << std::hex << code;
      if (step % 5 == 0) {
        Reset(handle);
        last = -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // After the two threads: one more segment, fed and taken on one thread after a reset,
  // comes out whole, in order, each frame with its picture.
  void ExpectWholeSegment(CAMFDecoder* handle, uint32_t fourcc) {
    Reset(handle);
    for (int packet = 0; packet < kPacketsPerSegment; ++packet) {
      Packet record(UnitOf(fourcc, PayloadIndex(kSegments, packet)), TimeOf(kSegments, packet));
      ASSERT_EQ(PutData(handle, record.get()), 0);
    }
    ASSERT_EQ(PutData(handle, nullptr), 0);
    std::vector<Frame> frames;
    while (const DecodedFrame* frame = GetFrame(handle)) frames.push_back(Snapshot(*frame, true));
    ASSERT_EQ(frames.size(), size_t(kPacketsPerSegment));
    for (int packet = 0; packet < kPacketsPerSegment; ++packet) {
      EXPECT_EQ(frames[size_t(packet)].record.pts, TimeOf(kSegments, packet));
      // H.264 access units reach the component with bytes of their own; MPEG-2 packets as given.
      if (fourcc != kFourccH264) {
        EXPECT_TRUE(HoldsModelPicture(frames[size_t(packet)], PayloadIndex(kSegments, packet), packet));
      }
    }
  }

  void RunHost(uint32_t fourcc, const ResetCase& resets) {
    const StreamDescription desc = ModelStream(fourcc);
    for (int lifetime = 0; lifetime < kLifetimes; ++lifetime) {
      uint32_t error = 0;
      CAMFDecoder* handle = Create(&desc, nullptr, nullptr, nullptr, &error);
      ASSERT_NE(handle, nullptr) << std::hex << error;
      std::atomic<bool> fed{false};
      std::thread controller([&] { Control(handle, resets, fed); });
      Feed(handle, fourcc, resets);
      fed = true;
      controller.join();
      ExpectWholeSegment(handle, fourcc);
      Destroy(handle);
    }
  }
};

class HostThreadsResetTest : public HostThreadsTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(HostThreadsResetTest, FeedingAndControllingThreadsPerInstance) {
  amfrt_set_decode_delay_ms(1);
  if (const int every = GetParam().failedFlushEvery) {
    for (long call = every; call <= 2000; call += every) AddFault("AMFComponent::Flush", call, amf::AMF_FAIL);
  }
  std::vector<std::thread> hosts;
  for (int n = 0; n < kInstances; ++n) {
    hosts.emplace_back([this, n] { RunHost(n % 2 ? kFourccH264 : kFourccMPV2, GetParam()); });
  }
  for (std::thread& host : hosts) host.join();
}

INSTANTIATE_TEST_SUITE_P(Resets, HostThreadsResetTest,
                         ::testing::Values(ResetCase{"FlushesSucceed", 0}, ResetCase{"SomeFlushesFail", 4}),
                         [](const ::testing::TestParamInfo<ResetCase>& info) { return info.param.name; });

// A Reset that comes while the end of the stream drains ends the drain, restarts the
// worker, and the instance decodes what comes next.
TEST_F(HostThreadsTest, ResetDuringTheEndOfStreamDrain) {
  constexpr int kQueued = 12;
  amfrt_set_decode_delay_ms(30);  // the drain collects for several hundred milliseconds
  DecoderPtr decoder = NewReadyDecoder(ModelStream());
  for (int i = 0; i < kQueued; ++i) PutPayload(decoder.get(), i, i);
  std::future<int32_t> endOfStream =
      std::async(std::launch::async, [&] { return decoder->PutData(nullptr); });
  for (int i = 0; i < 5000 && amfrt_call_count("AMFComponent::Drain") < 1; ++i) Sleep(1);
  ASSERT_EQ(amfrt_call_count("AMFComponent::Drain"), 1) << "the drain did not begin";
  decoder->Reset();
  ASSERT_EQ(endOfStream.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the drain hangs";
  EXPECT_EQ(endOfStream.get(), 0);
  EXPECT_THAT(DecoderLines(Log()),
              ::testing::Not(::testing::Contains(::testing::HasSubstr("drain stalled"))));
  EXPECT_EQ(decoder->GetFrame(), nullptr) << "a frame from before the reset";

  PutPayload(decoder.get(), 100, 700);
  const std::vector<Frame> frames = CollectFrames(decoder.get(), 1, std::chrono::seconds(5), true);
  ASSERT_EQ(frames.size(), 1u) << "no worker after the reset";
  EXPECT_EQ(frames[0].record.pts, 700);
  EXPECT_TRUE(HoldsModelPicture(frames[0], 100, 0));
}

}  // namespace
}  // namespace decoder_test
