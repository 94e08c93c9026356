// The output worker: how it stops, ends and restarts, and that a Reset never lets a
// picture from before it through.
#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "decoder_fixture.h"
#include "decoder_log.h"
#include "stream_records.h"
#include "winapi_control.h"

namespace decoder_test {
namespace {

using ::testing::ElementsAre;

const StreamDescription kMpeg2 = ModelStream();

void Feed(CAMFDecoder* decoder, int first, int count, int64_t ptsBase) {
  for (int i = first; i < first + count; ++i) PutPayload(decoder, i, ptsBase + i);
}

TEST_F(DecoderTest, IdleWorkerStopsWithinOneWait) {
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  Sleep(50);  // the worker is now waiting for input, at most 30 ms at a time
  const auto start = std::chrono::steady_clock::now();
  decoder->Close();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // 30 ms of wait and a margin for a loaded machine; a worker that waited for input
  // without limit would never stop.
  EXPECT_LT(elapsed, std::chrono::milliseconds(30 + 70));
  EXPECT_EQ(CountOf(Log(), "CAMFDecoder: exit svc."), 1u);
}

TEST_F(DecoderTest, EndOfStreamEndsTheWorkerAndResetStartsANewOne) {
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  Feed(decoder.get(), 0, 2, 0);
  ASSERT_EQ(decoder->PutData(nullptr), 0);
  EXPECT_EQ(CollectFrames(decoder.get(), 2).size(), 2u);
  EXPECT_EQ(CountOf(Log(), "CAMFDecoder: exit svc."), 1u);

  ClearLog();
  decoder->Reset();
  EXPECT_THAT(DecoderLines(Log()), ElementsAre("CAMFDecoder::Reset Begin", "CAMFDecoder::Reset Flush End"));
  // Without a worker these pictures would stay in the component.
  Feed(decoder.get(), 2, 2, 100);
  const std::vector<Frame> frames = CollectFrames(decoder.get(), 2, std::chrono::seconds(5), true);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].record.pts, 102);
  EXPECT_TRUE(HoldsModelPicture(frames[1], 3, 1));
}

// A failed destination ends the worker until the next Reset.
class FailedDestinationTest : public DecoderTest {
 protected:
  // A decoder whose worker the destination of its first picture has ended.
  DecoderPtr DecoderWithoutAWorker() {
    DecoderPtr decoder = NewReadyDecoder(kMpeg2);
    AddFault("AMFContext::AllocSurface", 1, amf::AMF_OUT_OF_MEMORY);
    Feed(decoder.get(), 0, 1, 0);
    for (int i = 0; i < 2000 && CountOf(Log(), "CAMFDecoder: exit svc.") == 0; ++i) Sleep(1);
    EXPECT_THAT(
        LinesAmong(Log(),
                   {"GetFrame: error because of acquiring free dst surface.", "CAMFDecoder: exit svc."}),
        ElementsAre("GetFrame: error because of acquiring free dst surface.", "CAMFDecoder: exit svc."));
    return decoder;
  }

  // After a Reset, the packet of `payloadIndex` decodes into the next frame, the first since.
  void ExpectDecodingAfterAReset(CAMFDecoder* decoder, int payloadIndex, int64_t ptsBase) {
    decoder->Reset();
    Feed(decoder, payloadIndex, 1, ptsBase);
    const std::vector<Frame> frames = CollectFrames(decoder, 1, std::chrono::seconds(5), true);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].record.pts, ptsBase + payloadIndex);
    EXPECT_TRUE(HoldsModelPicture(frames[0], payloadIndex, 0));
  }
};

TEST_F(FailedDestinationTest, EndsTheWorkerUntilTheNextReset) {
  DecoderPtr decoder = DecoderWithoutAWorker();
  Feed(decoder.get(), 1, 1, 0);
  EXPECT_TRUE(CollectFrames(decoder.get(), 1, std::chrono::milliseconds(200)).empty());
  ExpectDecodingAfterAReset(decoder.get(), 2, 50);
}

// Nothing else takes the component's output: a host that goes on feeding on its one thread
// gets its PutData calls back (the packets dropped, said in the log) instead of waiting for
// room without end, and the Reset then decodes again.
TEST_F(FailedDestinationTest, PutDataReturnsWhileNoWorkerTakesOutput) {
  amfrt_set_input_queue_size(2);
  amfrt_set_output_pool_size(2);
  DecoderPtr decoder = DecoderWithoutAWorker();

  // Far more than the component's queue and pool hold.
  std::future<void> feeding = std::async(std::launch::async, [&] { Feed(decoder.get(), 1, 12, 0); });
  const bool returned = feeding.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!returned) decoder->Close();  // ends the wait, so that the test can end
  feeding.wait();
  ASSERT_TRUE(returned) << "PutData waited for room that nothing makes";
  const std::string dropped = "CAMFDecoder::PutData exit because no worker takes output";
  const std::vector<std::string> log = Log();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                          [&](const std::string& line) { return line.rfind(dropped, 0) == 0; }));
  ExpectDecodingAfterAReset(decoder.get(), 20, 50);
}

// A decoded picture without its native surface, or a context without its device: the copy is
// skipped with an error line instead of touching a null pointer, the frame is delivered all
// the same (as after a failed copy), and the next picture is copied as usual.
TEST_F(DecoderTest, CopyWithoutASurfaceOrADeviceIsSkippedWithAnErrorLine) {
  struct Case {
    const char* name;
    HostDevice device;
    const char* missing;
  };
  const Case cases[] = {
      {"D3D9 surface", HostDevice::kD3D9, "AMFPlane::GetNative"},
      {"D3D11 texture", HostDevice::kD3D11, "AMFPlane::GetNative"},
      {"D3D9 device", HostDevice::kD3D9, "AMFContext::GetDX9Device"},
      {"D3D11 device", HostDevice::kD3D11, "AMFContext::GetDX11Device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine machine;
    machine.device = c.device;
    UseMachine(machine);
    DecoderPtr decoder = NewReadyDecoder(kMpeg2);
    ClearLog();
    AddFault(c.missing, 1, amf::AMF_OK);
    Feed(decoder.get(), 0, 2, 10);
    const std::vector<Frame> frames = CollectFrames(decoder.get(), 2, std::chrono::seconds(5), true);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].record.pts, 10);
    EXPECT_TRUE(HoldsModelPicture(frames[1], 1, 1));
    EXPECT_EQ(CountOf(Log(), "GetFrame:[error] copy skipped, a surface or the device is missing"), 1u);
  }
}

// The host's hold of its Direct3D 11 device (the device's multithread lock), given back
// when the scope ends.
class HostDeviceHold {
 public:
  explicit HostDeviceHold(ID3D11Device* device) {
    ID3D10Multithread* lock = nullptr;
    device->QueryInterface(IID_ID3D10Multithread, reinterpret_cast<void**>(&lock));
    lock_ = qdx::ComPtr<ID3D10Multithread>::Adopt(lock);
    lock_->Enter();
  }
  ~HostDeviceHold() { Release(); }
  void Release() {
    if (lock_) lock_->Leave();
    lock_.Reset();
  }

 private:
  qdx::ComPtr<ID3D10Multithread> lock_;
};

TEST_F(DecoderTest, PictureTakenBeforeAResetIsNotDeliveredAfterIt) {
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  // The component decodes the first picture while the worker is kept from taking it.
  AddFault("AMFComponent::QueryOutput", 1, amf::AMF_REPEAT, true, AMFRT_FAULT_ALWAYS);
  Feed(decoder.get(), 0, 1, 0);
  for (int i = 0; i < 5000 && amfrt_stat(AMFRT_STAT_PICTURES_OUTPUT) < 1; ++i) Sleep(1);
  ASSERT_EQ(amfrt_stat(AMFRT_STAT_PICTURES_OUTPUT), 1);

  // The host holds its device: the worker takes the picture and then waits for the device
  // to copy it, while the host seeks.
  const long taken = amfrt_call_count("AMFData::QueryInterface");
  {
    HostDeviceHold hold(d3d11());
    amfrt_fault_clear();
    for (int i = 0; i < 5000 && amfrt_call_count("AMFData::QueryInterface") == taken; ++i) Sleep(1);
    ASSERT_GT(amfrt_call_count("AMFData::QueryInterface"), taken) << "the worker took no picture";
    decoder->Reset();
  }

  Feed(decoder.get(), 1, 1, 100);
  const std::vector<Frame> frames = CollectFrames(decoder.get(), 1, std::chrono::seconds(5), true);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].record.pts, 101);
  EXPECT_TRUE(HoldsModelPicture(frames[0], 1, 0)) << "a picture from before the reset";
  EXPECT_TRUE(CollectFrames(decoder.get(), 1, std::chrono::milliseconds(50)).empty());
}

// The waits of the plug-in's threads that a time-out ended rather than a signal or a timer
// of their own: each is a stretch in which a side slept while it could have gone on.
unsigned long long WaitsRunOut() { return winapi_timed_waits_run_out(); }

TEST_F(DecoderTest, WorkerAsksAgainForAPictureThatNoFurtherInputAnnounces) {
  amfrt_set_decode_delay_ms(8);
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  Sleep(5);
  Feed(decoder.get(), 0, 1, 0);
  const unsigned long long runOutBefore = WaitsRunOut();
  // Asked for without pause: the worker's next wait for input would run out 30 ms after the
  // frame, so the count is read as soon as the frame is there.
  const DecodedFrame* frame = nullptr;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!(frame = decoder->GetFrame()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  const unsigned long long runOut = WaitsRunOut() - runOutBefore;
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(runOut, 0u) << "the worker slept through the picture";
}

TEST_F(DecoderTest, StoppingAnIdleWorkerWakesItFromItsWaitForInput) {
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  Sleep(5);  // the worker waits for input now, 30 ms at a time
  const unsigned long long runOutBefore = WaitsRunOut();
  decoder->Close();
  EXPECT_EQ(WaitsRunOut() - runOutBefore, 0u) << "Close waited for the worker's wait to run out";
  EXPECT_EQ(CountOf(Log(), "CAMFDecoder: exit svc."), 1u);
}

TEST_F(DecoderTest, EndOfStreamCollectsTheLastPicturesWithoutSleepingThroughThem) {
  amfrt_set_decode_delay_ms(4);
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  Feed(decoder.get(), 0, 3, 0);
  const unsigned long long runOutBefore = WaitsRunOut();
  ASSERT_EQ(decoder->PutData(nullptr), 0);
  EXPECT_EQ(WaitsRunOut() - runOutBefore, 0u) << "a wait of the end of the stream ran out";
  for (int i = 0; i < 3; ++i) {
    const DecodedFrame* frame = decoder->GetFrame();
    ASSERT_NE(frame, nullptr) << "frame " << i << " was not queued when the end of the stream returned";
    EXPECT_EQ(frame->pts, i);
  }
}

}  // namespace
}  // namespace decoder_test
