// Several instances at once through the entry points, each fed by one host thread and
// emptied by another, with resets mid-stream; and instances created and destroyed from
// several threads at once. Meant for ThreadSanitizer (label "concurrency"); everywhere it
// checks that every frame carries a time the host gave, in ascending order.
#include <gmock/gmock.h>

#include <atomic>
#include <set>
#include <thread>

#include "boundary/entry_points.h"
#include "decoder_fixture.h"
#include "stream_records.h"

namespace decoder_test {
namespace {

constexpr int kInstances = 3;
constexpr int kSegments = 4;  // streams between resets
constexpr int kPacketsPerSegment = 40;

// Times encode the segment, so that a frame from before a reset would show.
int64_t TimeOf(int segment, int packet) { return int64_t(segment) * 1000000 + packet; }

struct StreamCase {
  uint32_t fourcc;
  std::vector<uint8_t> (*unit)(int index);
};

std::vector<uint8_t> Mpeg2Unit(int index) { return PayloadFor(index); }

std::vector<uint8_t> H264Unit(int index) {
  std::vector<uint8_t> unit = {0x00, 0x00, 0x00, 0x01, 0x09, 0xF0, 0x00, 0x00, 0x00, 0x01, 0x65};
  const std::vector<uint8_t> payload = PayloadFor(index, 24);
  unit.insert(unit.end(), payload.begin(), payload.end());
  return unit;
}

class StressTest : public DecoderTest {};

// The host's two threads on one instance.
void FeedAndCollect(CAMFDecoder* handle, const StreamCase& stream, std::vector<int64_t>* delivered,
                    std::set<int64_t>* given) {
  std::atomic<bool> fed{false};
  std::thread collector([&] {
    int idleAfterFeeding = 0;
    while (idleAfterFeeding < 200) {
      if (const DecodedFrame* frame = GetFrame(handle)) {
        delivered->push_back(frame->pts);
        idleAfterFeeding = 0;
      } else {
        if (fed) ++idleAfterFeeding;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  });
  for (int segment = 0; segment < kSegments; ++segment) {
    if (segment > 0) Reset(handle);
    for (int i = 0; i < kPacketsPerSegment; ++i) {
      Packet packet(stream.unit(segment * kPacketsPerSegment + i), TimeOf(segment, i));
      given->insert(TimeOf(segment, i));
      PutData(handle, packet.get());
    }
  }
  PutData(handle, nullptr);
  fed = true;
  collector.join();
}

TEST_F(StressTest, InstancesDecodeAtOnceWithResetsMidStream) {
  amfrt_set_decode_delay_ms(1);
  const StreamCase streams[] = {{kFourccMPV2, Mpeg2Unit}, {kFourccH264, H264Unit}, {kFourccMPV2, Mpeg2Unit}};
  std::vector<std::vector<int64_t>> delivered(kInstances);
  std::vector<std::set<int64_t>> given(kInstances);
  std::vector<std::thread> hosts;
  for (int n = 0; n < kInstances; ++n) {
    hosts.emplace_back([&, n] {
      const StreamDescription desc = ModelStream(streams[n].fourcc);
      uint32_t error = 0;
      CAMFDecoder* handle = Create(&desc, nullptr, nullptr, nullptr, &error);
      ASSERT_NE(handle, nullptr) << std::hex << error;
      FeedAndCollect(handle, streams[n], &delivered[n], &given[n]);
      Destroy(handle);
    });
  }
  for (std::thread& host : hosts) host.join();

  for (int n = 0; n < kInstances; ++n) {
    // The last segment is decoded whole: the end of the stream drains it.
    EXPECT_GE(delivered[n].size(), size_t(kPacketsPerSegment)) << "instance " << n;
    for (size_t i = 0; i < delivered[n].size(); ++i) {
      EXPECT_TRUE(given[n].count(delivered[n][i])) << "instance " << n << " frame " << i;
      if (i > 0) {
        EXPECT_LT(delivered[n][i - 1], delivered[n][i]) << "instance " << n << " frame " << i;
      }
    }
  }
}

TEST_F(StressTest, InstancesAreCreatedAndDestroyedFromSeveralThreads) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 6;
  std::atomic<int> created{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const StreamDescription desc = ModelStream(t % 2 ? kFourccH264 : kFourccMPV2);
      for (int round = 0; round < kRounds; ++round) {
        uint32_t error = 0;
        CAMFDecoder* handle = Create(&desc, nullptr, nullptr, nullptr, &error);
        if (!handle) continue;
        ++created;
        Packet packet(t % 2 ? H264Unit(round) : Mpeg2Unit(round), round);
        PutData(handle, packet.get());
        GetFrame(handle);
        if (round % 2) Reset(handle);
        Destroy(handle);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(created.load(), kThreads * kRounds);
}

}  // namespace
}  // namespace decoder_test
