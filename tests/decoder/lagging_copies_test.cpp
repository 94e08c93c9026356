// The device's copies lag behind the plug-in, as a busy GPU's do: a frame leaves GetFrame
// before its copy is made, and the runtime's writer meets surfaces whose copies out are still
// queued. A host that queues its own copy of each frame before the next GetFrame must still
// find every picture there, in order, once the copies are made; and the plug-in, the
// runtime's threads and the host all go on meanwhile (none waits for a copy while it holds
// what another needs to get there).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "decoder_fixture.h"
#include "frame_reader.h"
#include "qdx/d3d11_device_lock.h"
#include "stream_records.h"
#include "winapi_d3d_control.h"

namespace decoder_test {
namespace {

constexpr int kPictures = 24;

// Holds every device's copies 1 ms out of every 1.2 ms while it lives.
class LaggingCopies {
 public:
  LaggingCopies()
      : thread_([this] {
          while (!stop_) {
            winapi_d3d_hold_copies(TRUE);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            winapi_d3d_hold_copies(FALSE);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
          }
        }) {}
  ~LaggingCopies() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The host's own copy of a delivered frame's surface, of the same kind.
struct HostCopy {
  qdx::ComPtr<ID3D11Texture2D> texture;
  qdx::ComPtr<IDirect3DSurface9> surface;
  void* Native() const { return texture ? static_cast<void*>(texture.Get()) : surface.Get(); }
};

// Queues that copy on the frame's device.
HostCopy QueueCopyOf(const DecodedFrame& frame) {
  HostCopy copy;
  if (frame.kind == kFrameKindD3D11Texture) {
    auto* texture = static_cast<ID3D11Texture2D*>(frame.surface);
    D3D11_TEXTURE2D_DESC desc{};
    texture->GetDesc(&desc);
    qdx::ComPtr<ID3D11Device> device;
    texture->GetDevice(device.ReleaseAndGetAddressOf());
    EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, copy.texture.ReleaseAndGetAddressOf()), S_OK);
    qdx::ComPtr<ID3D11DeviceContext> context;
    device->GetImmediateContext(context.ReleaseAndGetAddressOf());
    qdx::D3D11DeviceLock lock(device.Get());
    context->CopyResource(copy.texture.Get(), texture);
    return copy;
  }
  auto* surface = static_cast<IDirect3DSurface9*>(frame.surface);
  D3DSURFACE_DESC desc{};
  surface->GetDesc(&desc);
  qdx::ComPtr<IDirect3DDevice9> device;
  surface->GetDevice(device.ReleaseAndGetAddressOf());
  EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_DEFAULT,
                                                copy.surface.ReleaseAndGetAddressOf(), nullptr),
            D3D_OK);
  EXPECT_EQ(device->StretchRect(surface, nullptr, copy.surface.Get(), nullptr, D3DTEXF_POINT), D3D_OK);
  return copy;
}

class LaggingCopiesTest : public DecoderTest, public ::testing::WithParamInterface<HostDevice> {};

TEST_P(LaggingCopiesTest, TheHostsCopyOfEachFrameHoldsItsPicture) {
  Machine machine;
  machine.device = GetParam();
  UseMachine(machine);
  DecoderPtr decoder = NewReadyDecoder(ModelStream());

  std::vector<DecodedFrame> records;
  std::vector<HostCopy> copies;
  {
    LaggingCopies lagging;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int fed = 0;
    while (records.size() < size_t(kPictures) && std::chrono::steady_clock::now() < deadline) {
      if (fed < kPictures) {
        PutPayload(decoder.get(), fed, fed);
        ++fed;
      }
      if (const DecodedFrame* frame = decoder->GetFrame()) {
        records.push_back(*frame);
        copies.push_back(QueueCopyOf(*frame));  // before the next GetFrame takes the surface back
      } else if (fed == kPictures) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  }
  ASSERT_EQ(records.size(), size_t(kPictures));

  for (int i = 0; i < kPictures; ++i) {
    Frame frame;
    frame.record = records[i];
    frame.record.surface = copies[i].Native();
    qdxplay::FrameReader reader;
    std::string error;
    ASSERT_TRUE(reader.Read(frame.record, &frame.picture, &error)) << error;
    EXPECT_EQ(frame.record.pts, i);
    EXPECT_TRUE(HoldsModelPicture(frame, i, i)) << "frame " << i;
  }
  copies.clear();
}

INSTANTIATE_TEST_SUITE_P(Devices, LaggingCopiesTest, ::testing::Values(HostDevice::kD3D9, HostDevice::kD3D11),
                         [](const auto& info) { return info.param == HostDevice::kD3D9 ? "D3D9" : "D3D11"; });

}  // namespace
}  // namespace decoder_test
