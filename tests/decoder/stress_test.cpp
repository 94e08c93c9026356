// Several instances at once through the entry points, each fed by one host thread and
// emptied by another, with resets mid-stream; and instances created and destroyed from
// several threads at once. Meant for ThreadSanitizer (label "concurrency"); everywhere it
// checks that every frame carries a time the host gave, in ascending order.
#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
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

class StressTest : public DecoderTest {};

// Runs `hosts` host threads at once, each with an instance of the stream type fourccOf(n)
// made for it, and what each does with its instance before Destroy.
void RunHostsAtOnce(int hosts, const std::function<uint32_t(int)>& fourccOf,
                    const std::function<void(int, CAMFDecoder*)>& play) {
  std::vector<std::thread> threads;
  for (int n = 0; n < hosts; ++n) {
    threads.emplace_back([&, n] {
      const StreamDescription desc = ModelStream(fourccOf(n));
      uint32_t error = 0;
      CAMFDecoder* handle = Create(&desc, nullptr, nullptr, nullptr, &error);
      ASSERT_NE(handle, nullptr) << std::hex << error;
      play(n, handle);
      Destroy(handle);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

// Every frame of host n carries a time that the host gave, in ascending order.
void ExpectGivenTimesInOrder(const std::vector<int64_t>& delivered, const std::set<int64_t>& given, int n) {
  for (size_t i = 0; i < delivered.size(); ++i) {
    EXPECT_TRUE(given.count(delivered[i])) << "host " << n << " frame " << i;
    if (i > 0) {
      EXPECT_LT(delivered[i - 1], delivered[i]) << "host " << n << " frame " << i;
    }
  }
}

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
  const StreamCase streams[] = {
      {kFourccMPV2, Mpeg2Unit}, {kFourccH264, H264AccessUnitFor}, {kFourccMPV2, Mpeg2Unit}};
  std::vector<std::vector<int64_t>> delivered(kInstances);
  std::vector<std::set<int64_t>> given(kInstances);
  RunHostsAtOnce(
      kInstances, [&](int n) { return streams[n].fourcc; },
      [&](int n, CAMFDecoder* handle) { FeedAndCollect(handle, streams[n], &delivered[n], &given[n]); });

  for (int n = 0; n < kInstances; ++n) {
    // The last segment is decoded whole: the end of the stream drains it.
    EXPECT_GE(delivered[n].size(), size_t(kPacketsPerSegment)) << "instance " << n;
    ExpectGivenTimesInOrder(delivered[n], given[n], n);
  }
}

// How a host takes its frames while it feeds.
enum class Taking {
  Always,        // as soon as they come
  WithPauses,    // stops now and then, as a paused player does, then takes up again
  OnlyAtTheEnd,  // not at all until the stream has ended
};

// One host on one instance of a component that stands for fast hardware: a feeding thread
// with a Reset between segments and a collecting thread that takes frames as `taking` says.
void PlayAtHardwareSpeed(CAMFDecoder* handle, Taking taking, std::vector<int64_t>* delivered,
                         std::set<int64_t>* given) {
  std::atomic<bool> fed{false};
  std::atomic<int> packetsFed{0};
  std::thread collector([&] {
    int idleAfterFeeding = 0;
    while (idleAfterFeeding < 100) {
      const bool paused = (taking == Taking::OnlyAtTheEnd && !fed) ||
                          (taking == Taking::WithPauses && packetsFed / 10 % 2 == 1 && !fed);
      const DecodedFrame* frame = paused ? nullptr : GetFrame(handle);
      if (frame) {
        delivered->push_back(frame->pts);
        idleAfterFeeding = 0;
        continue;
      }
      if (fed) ++idleAfterFeeding;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  for (int segment = 0; segment < kSegments; ++segment) {
    if (segment > 0) Reset(handle);
    for (int i = 0; i < kPacketsPerSegment; ++i) {
      Packet packet(Mpeg2Unit(segment * kPacketsPerSegment + i), TimeOf(segment, i));
      given->insert(TimeOf(segment, i));
      PutData(handle, packet.get());
      ++packetsFed;
    }
  }
  PutData(handle, nullptr);
  fed = true;
  collector.join();
}

TEST_F(StressTest, FastComponentWithResetsAndHostsThatStopTakingFrames) {
  // Pictures in microseconds, a few at once, and little room in the component, so that
  // PutData waits for room and the worker asks for pictures in its short waits all along.
  amfrt_set_decode_time_us(150);
  amfrt_set_pictures_in_flight(2);
  amfrt_set_input_queue_size(3);
  amfrt_set_output_pool_size(4);
  const Taking takings[] = {Taking::Always, Taking::WithPauses, Taking::OnlyAtTheEnd, Taking::Always};
  constexpr int kHosts = int(sizeof(takings) / sizeof(takings[0]));
  std::vector<std::vector<int64_t>> delivered(kHosts);
  std::vector<std::set<int64_t>> given(kHosts);
  RunHostsAtOnce(
      kHosts, [](int) { return kFourccMPV2; },
      [&](int n, CAMFDecoder* handle) { PlayAtHardwareSpeed(handle, takings[n], &delivered[n], &given[n]); });

  for (int n = 0; n < kHosts; ++n) {
    // The last segment is decoded whole, whoever took frames when: each packet gives a picture.
    const int64_t lastSegment = TimeOf(kSegments - 1, 0);
    EXPECT_EQ(
        std::count_if(delivered[n].begin(), delivered[n].end(), [&](int64_t t) { return t >= lastSegment; }),
        kPacketsPerSegment)
        << "host " << n;
    ExpectGivenTimesInOrder(delivered[n], given[n], n);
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
        Packet packet(t % 2 ? H264AccessUnitFor(round) : Mpeg2Unit(round), round);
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
