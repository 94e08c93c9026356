// H.264 takes the other road in: the plug-in takes the host's bytes over onto its input
// stream, and its access-unit parser cuts them into units, one component buffer each. A
// unit is complete only once the next one begins, so the last waits for the stream's end.
#include <gtest/gtest.h>

#include "decoding_fixture.h"

namespace qdx::wintest {
namespace {

class H264OnRealDevice : public DecodingFixture, public ::testing::WithParamInterface<StreamCase> {
 protected:
  void SetUp() override {
    DecodingFixture::SetUp();
    StartDecoding(GetParam());
  }
};

TEST_P(H264OnRealDevice, AccessUnitsAreCutDecodedAndDeliveredInTimeOrder) {
  const int64_t times[] = {400, 100, 300, 200, 500};
  HoldOutput();
  for (int n = 0; n < 5; ++n) Submit(n, times[n]);
  ReleaseOutput();
  EXPECT_EQ(CollectFrames(4, 10000), 4);
  Sleep(100);
  EXPECT_EQ(Entry().GetFrame(decoder_), nullptr) << "the last access unit was cut before the stream ended";
  EndStream();
  EXPECT_TRUE(TakeFrame());

  // After a reset the parser starts afresh on the next packet.
  Reset();
  for (int n = 5; n < 7; ++n) Submit(n, 1000 - n);
  EndStream();
  EXPECT_TRUE(TakeFrame());
  EXPECT_TRUE(TakeFrame());
  EXPECT_EQ(Entry().GetFrame(decoder_), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, H264OnRealDevice,
    ::testing::Values(StreamCase{"D3D9", SharedDevice::D3D9, kFourccH264, 0, 8, kFrameKindD3D9Surface},
                      StreamCase{"D3D11", SharedDevice::D3D11, kFourccH264, 0, 8, kFrameKindD3D11Texture}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qdx::wintest
