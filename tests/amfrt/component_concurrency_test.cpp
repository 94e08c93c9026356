// A decoder component used from several threads at once, as the plug-in does: a feeding
// thread, a collecting thread, and flushes and termination from a third.
#include <atomic>
#include <deque>
#include <thread>

#include "model_component_fixture.h"
#include "qdx/d3d11_device_lock.h"
#include "stream_sources.h"
#include "winapi_d3d_control.h"

namespace amfrt_test {
namespace {

using Clock = std::chrono::steady_clock;

// Submits buffers, waiting while the component is full, until all are taken, the
// component refuses for another reason, or time is up.
void Feed(amf::AMFComponent* component, const std::vector<AMFPtr<amf::AMFBuffer>>& buffers,
          std::atomic<bool>& stop) {
  // One deadline covers all the buffers, not each of them.
  auto end = Clock::now() + std::chrono::seconds(30);
  for (const auto& buffer : buffers) {
    for (;;) {
      amf::AMF_RESULT result = component->SubmitInput(buffer.Get());
      // Any other result, an error included, ends the wait for this buffer and moves on to the
      // next one.
      if (result != amf::AMF_INPUT_FULL && result != amf::AMF_DECODER_NO_FREE_SURFACES) break;
      // `stop` is looked at only after a full result, so it frees a feeder that is waiting but
      // does not interrupt one whose buffers are being taken.
      if (stop || Clock::now() > end) return;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
}

using ConcurrentComponentTest = ModelComponentTest;

TEST_F(ConcurrentComponentTest, FeedingAndCollectingThreadsGetEveryPictureInOrder) {
  // The collector keeps three surfaces, so a pool of four leaves one to decode into, and the two
  // threads have to keep waiting for each other.
  amfrt_set_output_pool_size(4);
  amfrt_set_input_queue_size(4);
  Start(Device::Dx11);
  const int kPictures = 300;
  std::vector<AMFPtr<amf::AMFBuffer>> buffers;
  // n serves both as the content and as the timestamp, so the collector can check order and
  // picture from the timestamp alone.
  for (int n = 0; n < kPictures; ++n) buffers.push_back(NewBuffer(context_.Get(), InputBytes(n), n));

  std::atomic<bool> stop{false};
  std::thread feeder([&] {
    Feed(component_.Get(), buffers, stop);
    // Without the drain the collector would never see AMF_EOF and would run to its deadline.
    component_->Drain();
  });
  // The collector holds the last three surfaces, as a host that shows a few frames late.
  std::vector<amf::amf_pts> times;
  std::deque<AMFPtr<amf::AMFSurface>> held;
  auto end = Clock::now() + std::chrono::seconds(30);
  for (;;) {
    AMFPtr<amf::AMFData> data;
    amf::AMF_RESULT result = component_->QueryOutput(data.ReleaseAndGetAddressOf());
    if (result == amf::AMF_EOF || Clock::now() > end) break;
    if (result != amf::AMF_OK) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    held.push_back(qdx::QueryAmfInterface<amf::AMFSurface>(data.Get()));
    times.push_back(held.back()->GetPts());
    // Reads back six of the 300 pictures, those with timestamps 49, 99 and so on up to 299.
    if (times.size() % 50 == 0) {
      EXPECT_TRUE(HoldsModelPicture(held.back().Get(), int(times.back()), int(times.back())));
    }
    if (held.size() > 3) held.pop_front();
  }
  // After a timeout the feeder may still be waiting on a full component; `stop` lets the join
  // finish.
  stop = true;
  feeder.join();
  // Comes after the join, because a failed ASSERT returns, and destroying a joinable thread ends
  // the process. It also guards the indexing below.
  ASSERT_EQ(times.size(), size_t(kPictures));
  for (int n = 0; n < kPictures; ++n) EXPECT_EQ(times[n], n);
}

TEST_F(ConcurrentComponentTest, FlushesAndTerminateWhileBothThreadsWorkLeaveNothingBehind) {
  amfrt_set_output_pool_size(3);
  amfrt_set_input_queue_size(3);
  amfrt_set_decode_delay_ms(1);
  Start(Device::Dx9);
  std::vector<AMFPtr<amf::AMFBuffer>> buffers;
  for (int n = 0; n < 400; ++n) buffers.push_back(NewBuffer(context_.Get(), InputBytes(n), n));

  std::atomic<bool> stop{false};
  // No drain here: this test ends by Terminate, not by AMF_EOF.
  std::thread feeder([&] { Feed(component_.Get(), buffers, stop); });
  std::thread collector([&] {
    std::deque<AMFPtr<amf::AMFData>> held;
    while (!stop) {
      AMFPtr<amf::AMFData> data;
      amf::AMF_RESULT result = component_->QueryOutput(data.ReleaseAndGetAddressOf());
      // This is how the collector learns of Terminate, which may come before `stop` is set.
      if (result == amf::AMF_NOT_INITIALIZED) break;
      // Flushes can leave nothing to give, so a call without data is normal here.
      if (data) held.push_back(data);
      if (held.size() > 2) held.pop_front();
      std::this_thread::yield();
    }
  });
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(component_->Flush(), amf::AMF_OK);
  }
  // Called on purpose while the other threads may be inside SubmitInput or QueryOutput; `stop` is
  // set only afterwards.
  EXPECT_EQ(component_->Terminate(), amf::AMF_OK);
  stop = true;
  feeder.join();
  collector.join();
  buffers.clear();
  // The collector's `held` went with its thread, so after both joins the test itself refers to no
  // surface. One still alive would have been left behind by the flushes or by Terminate.
  EXPECT_EQ(amfrt_live_objects("surface"), 0);
}

TEST_F(ConcurrentComponentTest, TerminateEndsADecoderThatWaitsForSurfacesHeldElsewhere) {
  amfrt_set_output_pool_size(1);
  // An ASSERT inside the helper returns only from the helper; the macro makes its failure end this
  // test too.
  ASSERT_NO_FATAL_FAILURE(QueueTwoWhileDecodingIsHeld());
  // Takes the pool's only surface, so the second picture has none to go into.
  AMFPtr<amf::AMFSurface> held = NextSurface();
  ASSERT_TRUE(held);
  // Once the second picture waits for the held surface, Terminate on another thread must
  // not wait for it too.
  std::thread terminator([&] {
    // Gives the decoder time to reach its wait for the surface.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(component_->Terminate(), amf::AMF_OK);
  });
  // `held` is still referenced here, so a Terminate that waited for it would hang this join.
  terminator.join();
  // A surface the host holds must outlive Terminate with its picture intact.
  EXPECT_TRUE(HoldsModelPicture(held.Get(), 0, 0));
}

// The libavcodec backend fed and emptied from two threads gives FFmpeg's pictures.
TEST(ConcurrentAvcodecTest, TwoThreadsGetFfmpegsPicturesOfARealStream) {
  std::string path = GeneratedStreamsFolder() + "/hevc_main10.hevc";
  std::vector<Packet> packets = DemuxedPackets(path);
  std::vector<ReferenceFrame> reference = ReadFrameMd5(path + ".framemd5");
  ASSERT_FALSE(packets.empty());
  amfrt_reset();
  amfrt_set_output_pool_size(2);
  amf::AMFFactory* factory = RuntimeFactory();
  {
    // The block releases the device, context, component and buffers before the live objects are
    // counted.
    ComPtr<ID3D11Device> device;
    ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                device.ReleaseAndGetAddressOf(), nullptr, nullptr),
              S_OK);
    AMFPtr<amf::AMFContext> context;
    ASSERT_EQ(factory->CreateContext(context.ReleaseAndGetAddressOf()), amf::AMF_OK);
    ASSERT_EQ(context->InitDX11(device.Get(), amf::AMF_DX11_0), amf::AMF_OK);
    AMFPtr<amf::AMFComponent> component;
    ASSERT_EQ(factory->CreateComponent(context.Get(), u"AMFVideoDecoderHW_H265_MAIN10",
                                       component.ReleaseAndGetAddressOf()),
              amf::AMF_OK);
    ASSERT_EQ(component->Init(amf::AMF_SURFACE_P010, 176, 144), amf::AMF_OK);
    std::vector<AMFPtr<amf::AMFBuffer>> buffers;
    for (const Packet& packet : packets) {
      AMFPtr<amf::AMFBuffer> buffer;
      ASSERT_EQ(
          context->AllocBuffer(amf::AMF_MEMORY_HOST, packet.bytes.size(), buffer.ReleaseAndGetAddressOf()),
          amf::AMF_OK);
      std::copy(packet.bytes.begin(), packet.bytes.end(), static_cast<uint8_t*>(buffer->GetNative()));
      buffers.push_back(buffer);
    }
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
      Feed(component.Get(), buffers, stop);
      // Makes QueryOutput end with AMF_EOF once the last picture is out.
      component->Drain();
    });
    std::vector<std::string> md5s;
    auto end = Clock::now() + std::chrono::seconds(30);
    for (;;) {
      AMFPtr<amf::AMFData> data;
      amf::AMF_RESULT result = component->QueryOutput(data.ReleaseAndGetAddressOf());
      if (result == amf::AMF_EOF || Clock::now() > end) break;
      if (!data) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      // The surface is released by the end of each pass, which matters with a pool of only two.
      md5s.push_back(Md5Hex(ReadSurface(qdx::QueryAmfInterface<amf::AMFSurface>(data.Get()).Get()).bytes));
    }
    stop = true;
    feeder.join();
    ASSERT_EQ(md5s.size(), reference.size());
    for (size_t i = 0; i < md5s.size(); ++i) EXPECT_EQ(md5s[i], reference[i].md5) << "frame " << i;
  }
  EXPECT_EQ(amfrt_live_objects(nullptr), 0);
}

// The surface that comes back to a pool of one is still the source of a copy the consumer
// queued. The writer of the next picture must wait for that copy without holding the
// device's lock, so that the host and the plug-in go on using the device meanwhile, and
// the copy must still get the earlier picture.
TEST_F(ConcurrentComponentTest, AWriterWaitingForACopyOutOfItsSurfaceLeavesTheDeviceFree) {
  amfrt_set_output_pool_size(1);
  Start(Device::Dx11);
  ASSERT_EQ(Submit(0, 0), amf::AMF_OK);
  AMFPtr<amf::AMFSurface> first = NextSurface();
  ASSERT_TRUE(HoldsModelPicture(first.Get(), 0, 0));
  // Read now, because the next picture will overwrite this surface.
  const qdxplay::Picture expected = ReadSurface(first.Get());

  // The device and the source texture are borrowed pointers; `source` is not used once `first` is
  // released.
  auto* device = static_cast<ID3D11Device*>(context_->GetDX11Device(amf::AMF_DX11_0));
  ASSERT_TRUE(device);
  auto* source = static_cast<ID3D11Texture2D*>(first->GetPlaneAt(0)->GetNative());
  D3D11_TEXTURE2D_DESC desc{};
  source->GetDesc(&desc);
  // Otherwise the copy shares the source's description, since CopyResource needs equal sizes and
  // formats.
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  ComPtr<ID3D11Texture2D> copy;
  ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, copy.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<ID3D11DeviceContext> immediate;
  device->GetImmediateContext(immediate.ReleaseAndGetAddressOf());

  // Must come before CopyResource, so that the copy stays queued instead of being carried out.
  winapi_d3d_hold_copies(TRUE);
  {
    qdx::D3D11DeviceLock lock(device);
    immediate->CopyResource(copy.Get(), source);
  }
  // Returns the only surface, so picture 1 has to be written over the source of the queued copy.
  first.Reset();
  ASSERT_EQ(Submit(1, 1), amf::AMF_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the writer reaches the surface

  std::atomic<bool> locked{false};
  // Locks on a thread of its own, so that a lock that blocks shows up as a timeout here and not as
  // a hang.
  std::thread host([&] {
    qdx::D3D11DeviceLock lock(device);
    locked = true;
  });
  const auto end = Clock::now() + std::chrono::seconds(2);
  while (!locked && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Noted before the copies are let go, since afterwards the host gets the lock in either case.
  const bool lockedWhileCopyHeld = locked;
  // Must precede the join: a host blocked behind the waiting writer could not finish otherwise.
  winapi_d3d_hold_copies(FALSE);
  host.join();
  EXPECT_TRUE(lockedWhileCopyHeld) << "the device's lock was held while the copy was queued";

  EXPECT_TRUE(HoldsModelPicture(NextSurface().Get(), 1, 1));
  D3D11_MAPPED_SUBRESOURCE mapped{};
  {
    qdx::D3D11DeviceLock lock(device);
    ASSERT_EQ(immediate->Map(copy.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
  }
  const auto* luma = static_cast<const uint8_t*>(mapped.pData);
  int wrong = 0;
  // Rows are RowPitch bytes apart, which can be more than the width.
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) wrong += luma[y * mapped.RowPitch + x] != SampleAt(expected, 0, x, y);
  // Unmap uses the immediate context too, so it takes the device's lock as Map did.
  qdx::D3D11DeviceLock lock(device);
  immediate->Unmap(copy.Get(), 0);
  EXPECT_EQ(wrong, 0) << "luma samples of the copy not from the picture it was made from";
}

}  // namespace
}  // namespace amfrt_test
