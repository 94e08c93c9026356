// Tests of a decoder instance on a machine (host_machine.h) with the AMF runtime stand-in
// (model backend by default). Every test ends with no live AMF, Direct3D or WMI
// object left.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "decoder/amf_decoder.h"
#include "host_machine.h"
#include "picture.h"
#include "qdx/ref_ptr.h"
#include "sim/amfrt/amfrt_control.h"

namespace decoder_test {

// The size of the model pictures that most tests decode: small, so that tests stay fast.
constexpr int kModelWidth = 64;
constexpr int kModelHeight = 48;
// A stream of that size; MPEG-2 by default, whose packets each give one picture.
StreamDescription ModelStream(uint32_t fourcc = kFourccMPV2);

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

  IDirect3DDevice9* d3d9() const { return machine_.d3d9(); }
  ID3D11Device* d3d11() const { return machine_.d3d11(); }

 private:
  HostMachine machine_;
};

// Hands the decoder the packet PayloadFor(payloadIndex) with this time; fails the test
// unless it is accepted.
void PutPayload(CAMFDecoder* decoder, int payloadIndex, int64_t pts);

// Whether the frame holds the 8-bit model picture of packet PayloadFor(payloadIndex),
// decoded as the decodeIndex-th since the component's Init or last Flush.
::testing::AssertionResult HoldsModelPicture(const Frame& frame, int payloadIndex, int decodeIndex);
// The same for a component input buffer of exactly these bytes.
::testing::AssertionResult HoldsModelPictureOf(const Frame& frame, const std::vector<uint8_t>& input,
                                               int decodeIndex);

}  // namespace decoder_test
