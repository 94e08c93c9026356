// Create → PutData → GetFrame → Reset → Destroy on the host's real Direct3D 9 and 11
// devices: every frame a native surface on the host's device whose pixels are the model
// backend's, with the host's times in ascending order.
#include <gtest/gtest.h>

#include "decoding_fixture.h"
#include "hevc_parameter_sets.h"

namespace qdx::wintest {
namespace {

// H.265 finds its depth through the probe of the host's codec library (libvantadec.dll beside
// the host's service library) when depthCode does not say 10 bits; the probe's answer decides
// the surfaces' format, which the pixel checks see.
const StreamCase kStreams[] = {
    {"D3D9_MPEG2_NV12", SharedDevice::D3D9, kFourccMPV2, 0, 8, kFrameKindD3D9Surface},
    {"D3D9_AV1_NV12", SharedDevice::D3D9, kFourccAV1, 0, 8, kFrameKindD3D9Surface},
    {"D3D9_AV1_P010", SharedDevice::D3D9, kFourccAV01, 30, 10, kFrameKindD3D9Surface},
    {"D3D9_HEVC_Main_probed_NV12", SharedDevice::D3D9, kFourccHEVC, 0, 8, kFrameKindD3D9Surface, 0,
     &HevcMainParameterSets()},
    {"D3D9_HEVC_depthCode10_P010", SharedDevice::D3D9, kFourccHEVC, 0, 10, kFrameKindD3D9Surface, 10},
    {"D3D11_MPEG2_NV12", SharedDevice::D3D11, kFourccMPV2, 0, 8, kFrameKindD3D11Texture},
    {"D3D11_AV01_NV12", SharedDevice::D3D11, kFourccAV01, 0, 8, kFrameKindD3D11Texture},
    {"D3D11_AV1_P010", SharedDevice::D3D11, kFourccAV1, 30, 10, kFrameKindD3D11Texture},
    {"D3D11_H265_Main_probed_NV12", SharedDevice::D3D11, kFourccH265, 0, 8, kFrameKindD3D11Texture, 0,
     &HevcMainParameterSets()},
    {"D3D11_H265_depthCode30_P010", SharedDevice::D3D11, kFourccH265, 0, 10, kFrameKindD3D11Texture, 30},
    {"D3D11_HEVC_Main10_probed_P010", SharedDevice::D3D11, kFourccHEVC, 0, 10, kFrameKindD3D11Texture, 0,
     &HevcMain10ParameterSets()},
};

class DecodeOnRealDevice : public DecodingFixture, public ::testing::WithParamInterface<StreamCase> {
 protected:
  void SetUp() override {
    DecodingFixture::SetUp();
    StartDecoding(GetParam());
  }
};

// The host thread only calls GetFrame, which never calls the component: every frame that
// arrives before the end of the stream was fetched and copied by the worker thread, which
// goes on asking the component every 30 ms at most while it has nothing.
TEST_P(DecodeOnRealDevice, WorkerThreadDeliversThePicturesInTimeOrderBeforeTheStreamEnds) {
  const int64_t times[] = {3000, 1000, 2000, 6000, 5000, 4000};
  HoldOutput();
  for (int n = 0; n < 6; ++n)
    Submit(n, times[n], n == 2 ? std::vector<uint8_t>{1, 2, 3, 4, 5} : std::vector<uint8_t>{});
  ReleaseOutput();
  EXPECT_EQ(CollectFrames(6, 10000), 6);

  const long before = QueryOutputCalls();
  Sleep(300);
  EXPECT_GE(QueryOutputCalls() - before, 3) << "the worker stopped polling the component";
  EXPECT_EQ(Entry().GetFrame(decoder_), nullptr);
}

// At the end of the stream PutData stops the worker, drains the component and queues the
// last pictures itself, before it returns.
TEST_P(DecodeOnRealDevice, EndOfStreamQueuesTheLastPicturesBeforePutDataReturns) {
  for (int n = 0; n < 4; ++n) Submit(n, 1000 * (n + 1));
  EndStream();
  for (int n = 0; n < 4; ++n) EXPECT_TRUE(TakeFrame()) << "frame " << n << " was not queued";
  EXPECT_EQ(Entry().GetFrame(decoder_), nullptr);

  const long before = QueryOutputCalls();
  Sleep(200);
  EXPECT_EQ(QueryOutputCalls(), before) << "a worker still runs after the end of the stream";
}

// Reset drops what was queued; decoding starts again from the next packet, on a new worker
// since the old one ended with the stream, and the component counts pictures from 0 again.
TEST_P(DecodeOnRealDevice, ResetDropsQueuedFramesAndDecodingStartsAgain) {
  HoldOutput();
  for (int n = 0; n < 3; ++n) Submit(n, 100 * (3 - n));
  ReleaseOutput();
  EndStream();
  EXPECT_TRUE(TakeFrame());
  Reset();
  EXPECT_EQ(Entry().GetFrame(decoder_), nullptr) << "frames from before the reset were delivered";
  const std::vector<std::string> log = Log();
  const size_t begin = FindLine(log, "CAMFDecoder::Reset Begin");
  EXPECT_LT(FindLine(log, "CAMFDecoder::Reset Flush End", begin), log.size());

  HoldOutput();
  for (int n = 10; n < 13; ++n) Submit(n, 5000 - n);
  ReleaseOutput();
  EXPECT_EQ(CollectFrames(3, 10000), 3);
  uint32_t code = 1;
  EXPECT_EQ(Entry().LastError(decoder_, &code), 1);
  EXPECT_EQ(code, 0u);
}

INSTANTIATE_TEST_SUITE_P(Streams, DecodeOnRealDevice, ::testing::ValuesIn(kStreams),
                         [](const ::testing::TestParamInfo<StreamCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace qdx::wintest
