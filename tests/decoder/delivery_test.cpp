// Frame delivery: the frame record, the pixels of the native surface, the host's times
// in ascending order and the side data filed under each time.
#include <gmock/gmock.h>

#include <cstring>

#include "decoder_fixture.h"
#include "stream_records.h"

namespace decoder_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const StreamDescription kMpeg2 = ModelStream();

bool AllZero(const void* bytes, size_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < size; ++i)
    if (p[i]) return false;
  return true;
}

class FrameRecordTest : public DecoderTest, public ::testing::WithParamInterface<HostDevice> {};

TEST_P(FrameRecordTest, DeliversTheModelPictureOnTheHostDevice) {
  Machine machine;
  machine.device = GetParam();
  UseMachine(machine);
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  Packet packet(PayloadFor(7), 1234);
  ASSERT_EQ(decoder->PutData(packet.get()), 0);
  // Not an H.264 stream: the host keeps its bytes.
  EXPECT_NE(packet.get()->data, nullptr);

  const std::vector<Frame> frames = CollectFrames(decoder.get(), 1, std::chrono::seconds(5), true);
  ASSERT_EQ(frames.size(), 1u);
  const DecodedFrame& record = frames[0].record;
  EXPECT_EQ(record.version, 2u);
  EXPECT_EQ(record.kind, GetParam() == HostDevice::kD3D9 ? kFrameKindD3D9Surface : kFrameKindD3D11Texture);
  EXPECT_EQ(record.field16, 4u);
  EXPECT_EQ(record.field80, 1u);
  EXPECT_EQ(record.width, kModelWidth);
  EXPECT_EQ(record.height, kModelHeight);
  EXPECT_GE(record.pitch, kModelWidth);
  EXPECT_EQ(record.pts, 1234);
  EXPECT_EQ(record.pts2, 1234);
  EXPECT_NE(record.surface, nullptr);
  EXPECT_TRUE(AllZero(&record.zero4, 4) && AllZero(&record.zero12, 4) && AllZero(&record.zero20, 4));
  EXPECT_TRUE(AllZero(record.zero32, sizeof record.zero32) && AllZero(record.zero68, sizeof record.zero68));
  EXPECT_TRUE(AllZero(record.zero84, sizeof record.zero84) && AllZero(record.zero120, sizeof record.zero120));
  EXPECT_TRUE(HoldsModelPicture(frames[0], 7, 0));
}

INSTANTIATE_TEST_SUITE_P(Devices, FrameRecordTest, ::testing::Values(HostDevice::kD3D9, HostDevice::kD3D11),
                         [](const auto& info) { return info.param == HostDevice::kD3D9 ? "D3D9" : "D3D11"; });

TEST_F(DecoderTest, EveryDeliveryReusesOneRecordAndPoolsSurfacesFirstInFirstOut) {
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  std::vector<const DecodedFrame*> records;
  std::vector<void*> surfaces;
  for (int i = 0; i < 4; ++i) {
    PutPayload(decoder.get(), i, i);
    const DecodedFrame* frame = nullptr;
    for (int tries = 0; !frame && tries < 5000; ++tries) {
      frame = decoder->GetFrame();
      if (!frame) Sleep(1);
    }
    ASSERT_NE(frame, nullptr) << "frame " << i;
    records.push_back(frame);
    surfaces.push_back(frame->surface);
    // With nothing queued the host keeps its frame: the lent surface stays lent.
    EXPECT_EQ(decoder->GetFrame(), nullptr);
  }
  EXPECT_THAT(records, ElementsAre(records[0], records[0], records[0], records[0]));
  // Two destinations: each frame's surface comes back to the pool at the next delivery, and
  // the one that came back first is used first.
  EXPECT_NE(surfaces[0], surfaces[1]);
  EXPECT_EQ(surfaces[2], surfaces[0]);
  EXPECT_EQ(surfaces[3], surfaces[1]);
}

TEST_F(DecoderTest, TimesOutOfOrderComeBackAscending) {
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  // Every packet is recorded before the component decodes the first picture.
  amfrt_hold_decoding(1);
  const int64_t times[] = {40, 0, 80, 0};
  for (int i = 0; i < 4; ++i) {
    PutPayload(decoder.get(), i, times[i]);
  }
  amfrt_hold_decoding(0);
  std::vector<int64_t> delivered;
  for (const Frame& frame : CollectFrames(decoder.get(), 4)) delivered.push_back(frame.record.pts);
  EXPECT_THAT(delivered, ElementsAre(0, 0, 40, 80));
}

// Side data: what each packet brings, and what each frame gets back.
struct SideDataCase {
  const char* name;
  struct Input {
    int64_t pts;
    bool hasSideData;
    std::vector<std::vector<uint8_t>> blobs;
  };
  std::vector<Input> inputs;
  struct Output {
    int64_t pts;
    bool hasSideData;
    std::vector<std::vector<uint8_t>> blobs;
  };
  std::vector<Output> outputs;
};

const SideDataCase kSideDataCases[] = {
    {"NoneBeforeAnyPacketBringsSome", {{0, false, {}}, {10, false, {}}}, {{0, false, {}}, {10, false, {}}}},
    {"EachFrameGetsItsPacketsList",
     {{0, true, {{1, 2}}}, {10, true, {{3}, {4, 5}}}},
     {{0, true, {{1, 2}}}, {10, true, {{3}, {4, 5}}}}},
    {"CarriedForwardToPacketsWithout",
     {{0, true, {{9}}}, {10, false, {}}, {20, true, {{8}}}, {30, false, {}}},
     {{0, true, {{9}}}, {10, true, {{9}}}, {20, true, {{8}}}, {30, true, {{8}}}}},
    {"SameTimeKeepsTheFirstListThenTheLast",
     {{0, true, {{1}}}, {0, true, {{2}}}},
     {{0, true, {{1}}}, {0, true, {{2}}}}},
    {"EmptyListCountsAsSideData",
     {{0, true, {{1}}}, {10, true, {}}, {20, false, {}}},
     {{0, true, {{1}}}, {10, true, {}}, {20, true, {}}}},
};

class SideDataTest : public DecoderTest, public ::testing::WithParamInterface<SideDataCase> {};

TEST_P(SideDataTest, FramesCarryTheSideDataOfTheirTimes) {
  const SideDataCase& c = GetParam();
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  for (size_t i = 0; i < c.inputs.size(); ++i) {
    // The host's list lives only for the call.
    auto sideData = std::make_unique<SideData>(c.inputs[i].blobs);
    Packet packet(PayloadFor(int(i)), c.inputs[i].pts, c.inputs[i].hasSideData ? sideData->get() : nullptr);
    ASSERT_EQ(decoder->PutData(packet.get()), 0);
    sideData.reset();
    // One frame at a time, so that every picture finds the list of times as the case has it.
    const std::vector<Frame> frames = CollectFrames(decoder.get(), 1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].record.pts, c.outputs[i].pts) << "frame " << i;
    EXPECT_EQ(frames[0].hasSideData, c.outputs[i].hasSideData) << "frame " << i;
    EXPECT_EQ(frames[0].sideData, c.outputs[i].blobs) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Contract, SideDataTest, ::testing::ValuesIn(kSideDataCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A runtime that gives a plane without its native surface: the host is never lent a frame
// without a surface, and the surface goes back to the pool for the pictures after.
TEST_F(DecoderTest, NoFrameWithoutANativeSurface) {
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  AddFault("AMFPlane::GetNative", 1, amf::AMF_OK, false, AMFRT_FAULT_ALWAYS);
  Packet first(PayloadFor(1), 10);
  ASSERT_EQ(decoder->PutData(first.get()), 0);
  for (const Frame& frame : CollectFrames(decoder.get(), 1, std::chrono::milliseconds(300)))
    EXPECT_NE(frame.record.surface, nullptr) << "frame at time " << frame.record.pts;

  amfrt_fault_clear();
  Packet second(PayloadFor(2), 20);
  ASSERT_EQ(decoder->PutData(second.get()), 0);
  const std::vector<Frame> frames = CollectFrames(decoder.get(), 1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_NE(frames[0].record.surface, nullptr);
}

TEST_F(DecoderTest, GetFrameBeforeInitialisationGivesNothing) {
  DecoderPtr decoder = NewDecoder();
  EXPECT_EQ(decoder->GetFrame(), nullptr);
}

}  // namespace
}  // namespace decoder_test
