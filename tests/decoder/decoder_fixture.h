// The machine a decoder runs on in tests: the host's shared Direct3D devices and their
// descriptions, the simulated display adapters and video controllers, and the AMF runtime
// stand-in (model backend by default). Every test ends with no live AMF, Direct3D or WMI
// object left.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "decoder/CAMFDecoder.h"
#include "picture.h"
#include "platform/ref_ptr.h"
#include "sim/amfrt/amfrt_control.h"

namespace decoder_test {

// The size of the model pictures that most tests decode: small, so that tests stay fast.
constexpr int kModelWidth = 64;
constexpr int kModelHeight = 48;
// A stream of that size; MPEG-2 by default, whose packets each give one picture.
StreamDescription ModelStream(uint32_t fourcc = kFourccMPV2);

enum class HostDevice { kNone, kD3D9, kD3D11, kBoth };

struct Machine {
  HostDevice device = HostDevice::kD3D11;
  uint32_t vendorId = 0x1002;
  uint32_t deviceId = 0x73BF;
  const char* adapterName = "AMD Radeon RX 6800 XT";
  const WCHAR* driverVersion = W("31.0.21001.45002");
  // Display adapters for a host without a device: "AMD" or "NVIDIA".
  const char* displayMaker = "AMD";
};

// Close, then the destructor: what Destroy does.
struct CloseAndDelete {
  void operator()(CAMFDecoder* decoder) const;
};
using DecoderPtr = std::unique_ptr<CAMFDecoder, CloseAndDelete>;

// What a delivered frame carried, copied out before the next GetFrame.
struct Frame {
  DecodedFrame record{};
  std::vector<std::vector<uint8_t>> sideData;
  bool hasSideData = false;
  qdxplay::Picture picture;  // read back from the native surface
};

class DecoderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the machine (devices, descriptions, adapters, controllers).
  void UseMachine(const Machine& machine);
  // Adds a fault script of the runtime stand-in; fails the test on a bad method name.
  void AddFault(const char* method, long nthCall, int result, bool nullObject = false, long repeat = 1);

  // A constructed instance; Init is the test's to call.
  DecoderPtr NewDecoder();
  // A constructed and initialised instance; fails the test when Init refuses.
  DecoderPtr NewReadyDecoder(const StreamDescription& desc, const CodecConfigSet* config = nullptr);

  // Polls GetFrame until `count` frames came or `timeout` passed.
  std::vector<Frame> CollectFrames(CAMFDecoder* decoder, size_t count,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(5),
                                   bool readPixels = false);
  // Copies what GetFrame returned, reading its pixels back if asked.
  Frame Snapshot(const DecodedFrame& frame, bool readPixels);

  std::vector<std::string> Log() const;
  void ClearLog();

  IDirect3DDevice9* d3d9() const { return d3d9_.Get(); }
  ID3D11Device* d3d11() const { return d3d11_.Get(); }

 private:
  void ReleaseDevices();

  qdx::ComPtr<IDirect3D9> direct3d9_;
  qdx::ComPtr<IDirect3DDevice9> d3d9_;
  qdx::ComPtr<ID3D11Device> d3d11_;
};

// Hands the decoder the packet PayloadFor(payloadIndex) with this time; fails the test
// unless it is accepted.
void PutPayload(CAMFDecoder* decoder, int payloadIndex, int64_t pts);

// Whether the frame holds the 8-bit model picture of packet PayloadFor(payloadIndex),
// decoded as the decodeIndex-th since the component's Init or last Flush.
::testing::AssertionResult HoldsModelPicture(const Frame& frame, int payloadIndex, int decodeIndex);

}  // namespace decoder_test
