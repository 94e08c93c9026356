// The memory estimate: its bands, the 10-bit factor, and sizes whose product does not fit
// in 32 bits.
#include "decoder_fixture.h"
#include "stream_records.h"

namespace decoder_test {
namespace {

struct EstimateCase {
  uint32_t width;
  uint32_t height;
  bool tenBit;
  int32_t megabytes;
};

const EstimateCase kEstimates[] = {
    {1280, 720, false, 120},   {1280, 720, true, 168},   {1281, 720, false, 240},  {1920, 1080, false, 240},
    {1920, 1080, true, 336},   {1920, 1088, false, 480}, {2560, 1440, false, 480}, {2560, 1440, true, 672},
    {3840, 2160, false, 1080}, {3840, 2160, true, 1512}, {4096, 2160, false, -1},  {4096, 2160, true, -1},
    {0, 0, false, 120},  // a product that wraps to 0 in 32 bits would land here too
    {65536, 65536, false, -1}, {92682, 92682, true, -1},
};

class MemoryEstimateTest : public DecoderTest, public ::testing::WithParamInterface<EstimateCase> {};

TEST_P(MemoryEstimateTest, FollowsTheBands) {
  const EstimateCase& c = GetParam();
  StreamDescription desc = Description(kFourccHEVC, c.width, c.height);
  if (c.tenBit) desc.depthCode = 10;
  // The estimate needs the copied description and the output format, both set before the
  // component's own initialisation; failing that keeps the run short.
  AddFault("AMFComponent::Init", 1, amf::AMF_FAIL);
  DecoderPtr decoder = NewDecoder();
  EXPECT_EQ(decoder->GetRequiredMemoryMB(), -1);  // nothing copied yet
  ASSERT_EQ(decoder->Init(&desc, nullptr), 0);
  EXPECT_EQ(decoder->GetRequiredMemoryMB(), c.megabytes);
  delete decoder.release();
}

INSTANTIATE_TEST_SUITE_P(Bands, MemoryEstimateTest, ::testing::ValuesIn(kEstimates), [](const auto& info) {
  return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
         (info.param.tenBit ? "P010" : "NV12");
});

}  // namespace
}  // namespace decoder_test
