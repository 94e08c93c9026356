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

// The lines of `log` that are in `wanted`, in their order: a log checked against a list
// of lines with the other lines of the run set aside.
std::vector<std::string> LinesAmong(const std::vector<std::string>& log, const std::vector<std::string>& wanted);
size_t CountOf(const std::vector<std::string>& log, const std::string& line);

// The model backend's picture for a buffer of these bytes, decoded as the index-th since
// the component's Init or last Flush.
qdxplay::Picture ModelPicture(const std::vector<uint8_t>& bytes, int index, int width, int height, int bitDepth);

}  // namespace decoder_test
