// Input submission: the entry gates, who owns a packet's bytes, the end of the stream,
// and what each failure of the component's input leaves behind.
#include <gmock/gmock.h>

#include "decoder_fixture.h"
#include "decoder_log.h"
#include "stream_records.h"

namespace decoder_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

const StreamDescription kMpeg2 = ModelStream();

TEST_F(DecoderTest, PutDataBeforeInitialisationOrAfterCloseIsRefused) {
  DecoderPtr decoder = NewDecoder();
  Packet packet(PayloadFor(0), 5);
  uint8_t* bytes = packet.get()->data;
  EXPECT_EQ(decoder->PutData(packet.get()), -1);
  const StreamDescription h264 = ModelStream(kFourccH264);
  ASSERT_EQ(decoder->Init(&h264, nullptr), 1);
  decoder->Close();
  ClearLog();
  EXPECT_EQ(decoder->PutData(packet.get()), -1);
  EXPECT_EQ(decoder->PutData(nullptr), -1);
  EXPECT_EQ(packet.get()->data, bytes);  // an H.264 packet turned away keeps its bytes
  EXPECT_THAT(Log(), IsEmpty());
}

TEST_F(DecoderTest, H264PacketBytesAreTakenOver) {
  DecoderPtr decoder = NewReadyDecoder(ModelStream(kFourccH264));
  Packet packet({0x00, 0x00, 0x00, 0x01, 0x09, 0xF0}, 0);
  EXPECT_EQ(decoder->PutData(packet.get()), 0);
  EXPECT_EQ(packet.get()->data, nullptr);
  EXPECT_EQ(packet.get()->size, 6u);
}

TEST_F(DecoderTest, EndOfStreamDrainsAndCollectsTheLastPictures) {
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  for (int i = 0; i < 3; ++i) {
    PutPayload(decoder.get(), i, i * 10);
  }
  ClearLog();
  // A packet of size 0 ends the stream even with data.
  Packet end(PayloadFor(9), 99);
  end.get()->size = 0;
  EXPECT_EQ(decoder->PutData(end.get()), 0);
  EXPECT_THAT(
      LinesAmong(DecoderLines(Log()), {"CAMFDecoder::PutData exit because pBlock nullptr res:0x00000000",
                                       "GetFrame eof.", "CAMFDecoder: exit svc."}),
      ElementsAre("CAMFDecoder::PutData exit because pBlock nullptr res:0x00000000", "CAMFDecoder: exit svc.",
                  "GetFrame eof."));
  // Every picture is queued before the call returns.
  for (int i = 0; i < 3; ++i) {
    const DecodedFrame* frame = decoder->GetFrame();
    ASSERT_NE(frame, nullptr) << "frame " << i;
    EXPECT_EQ(frame->pts, i * 10);
  }
  EXPECT_EQ(decoder->GetFrame(), nullptr);
}

// An H.264 stream whose access units begin with a delimiter. The configuration's parameter
// sets, which the decoder queues ahead of the first packet and again after a Reset, reach the
// component inside the first picture's access unit: each picture is one input buffer of the
// model backend, so a submission of parameter sets alone would be a picture of its own.
TEST_F(DecoderTest, H264ParameterSetsTravelWithTheFirstPictureOfADelimitedStream) {
  const std::vector<uint8_t> parameterSets = {0,    0, 0, 1, 0x67, 0x42, 0x00, 0x1E, 0xAB,
                                              0x40, 0, 0, 0, 1,    0x68, 0xCE, 0x38, 0x80};
  const ConfigSet config(parameterSets);
  DecoderPtr decoder = NewReadyDecoder(ModelStream(kFourccH264), config.get());
  auto pictureBytes = [](uint8_t picture) {
    return std::vector<uint8_t>{0, 0, 0, 1, 0x09, 0x10, 0, 0, 0, 1, 0x65, 0x88, 0x84, picture, 0x21};
  };
  auto withParameterSets = [&parameterSets](std::vector<uint8_t> unit) {
    unit.insert(unit.begin(), parameterSets.begin(), parameterSets.end());
    return unit;
  };
  auto decodeThree = [&](uint8_t first) {
    for (uint8_t picture = first; picture < first + 3; ++picture) {
      Packet packet(pictureBytes(picture), picture);
      ASSERT_EQ(decoder->PutData(packet.get()), 0);
    }
    ASSERT_EQ(decoder->PutData(nullptr), 0);
  };

  for (uint8_t first : {0, 10}) {
    SCOPED_TRACE(first == 0 ? "first packets" : "after a Reset");
    if (first != 0) decoder->Reset();
    decodeThree(first);
    // At the end of the stream every picture is queued before PutData returns.
    const std::vector<Frame> frames = CollectFrames(decoder.get(), 3, std::chrono::seconds(5), true);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(decoder->GetFrame(), nullptr);
    EXPECT_TRUE(HoldsModelPictureOf(frames[0], withParameterSets(pictureBytes(first)), 0));
    EXPECT_TRUE(HoldsModelPictureOf(frames[1], pictureBytes(first + 1), 1));
    EXPECT_TRUE(HoldsModelPictureOf(frames[2], pictureBytes(first + 2), 2));
  }
}

// A fault of the non-H.264 road at the first packet, then a second packet that decodes.
struct SubmitFaultCase {
  const char* name;
  const char* method;
  int result;
  bool nullObject;
  std::vector<std::string> lines;  // the decoder's lines of the first PutData
  bool firstDecoded;
};

// clang-format off
const SubmitFaultCase kSubmitFaults[] = {
    {"SubmitFails", "AMFComponent::SubmitInput", amf::AMF_FAIL, false,
     {"CAMFDecoder::PutData Error: exit because of submit input failed err: 0x00000001"}, false},
    {"SubmitGivesAnotherError", "AMFComponent::SubmitInput", amf::AMF_INVALID_ARG, false,
     {"CAMFDecoder::PutData submit input failed err: 0x00000004"}, false},
    {"SubmitNeedsMoreInput", "AMFComponent::SubmitInput", amf::AMF_NEED_MORE_INPUT, false, {}, false},
    {"InputFullOnce", "AMFComponent::SubmitInput", amf::AMF_INPUT_FULL, false, {}, true},
    {"NoFreeSurfacesOnce", "AMFComponent::SubmitInput", amf::AMF_DECODER_NO_FREE_SURFACES, false, {}, true},
    {"NoBuffer", "AMFContext::AllocBuffer", amf::AMF_OUT_OF_MEMORY, false, {"AllocBuffer failed, ret = 6"}, false},
    {"BufferWithoutMemory", "AMFBuffer::GetNative", amf::AMF_OK, false, {"AllocBuffer failed, ret = 6"}, false},
};
// clang-format on

class SubmitFaultTest : public DecoderTest, public ::testing::WithParamInterface<SubmitFaultCase> {};

TEST_P(SubmitFaultTest, FailedPacketIsDroppedAndItsTimeStays) {
  const SubmitFaultCase& c = GetParam();
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  AddFault(c.method, 1, c.result, c.nullObject);
  ClearLog();
  Packet first(PayloadFor(1), 100);
  EXPECT_EQ(decoder->PutData(first.get()), 0);
  EXPECT_THAT(DecoderLines(Log()), ElementsAreArray(c.lines));
  if (c.firstDecoded) {
    const std::vector<Frame> frames = CollectFrames(decoder.get(), 1, std::chrono::seconds(5), true);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(HoldsModelPicture(frames[0], 1, 0));
    return;
  }
  // The dropped packet's time was recorded: the next picture takes it, the smallest.
  PutPayload(decoder.get(), 2, 200);
  const std::vector<Frame> frames = CollectFrames(decoder.get(), 1, std::chrono::seconds(5), true);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].record.pts, 100);
  EXPECT_TRUE(HoldsModelPicture(frames[0], 2, 0));
  EXPECT_EQ(decoder->GetFrame(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Faults, SubmitFaultTest, ::testing::ValuesIn(kSubmitFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DecoderTest, FullComponentMakesPutDataWaitForTheWorker) {
  amfrt_set_input_queue_size(1);
  amfrt_set_output_pool_size(2);
  amfrt_set_decode_delay_ms(2);
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  constexpr int kPackets = 24;
  for (int i = 0; i < kPackets; ++i) {
    PutPayload(decoder.get(), i, i);
  }
  const std::vector<Frame> frames = CollectFrames(decoder.get(), kPackets, std::chrono::seconds(10), true);
  ASSERT_EQ(frames.size(), size_t(kPackets));
  for (int i = 0; i < kPackets; ++i) {
    EXPECT_EQ(frames[i].record.pts, i);
    EXPECT_TRUE(HoldsModelPicture(frames[i], i, i));
  }
  EXPECT_THAT(DecoderLines(Log()), testing::Not(testing::Contains(testing::HasSubstr("failed"))));
}

TEST_F(DecoderTest, PacketWithoutDataIsNotCopied) {
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  Packet packet(PayloadFor(0), 0);
  MediaPacket broken = *packet.get();
  broken.data = nullptr;
  ClearLog();
  EXPECT_EQ(decoder->PutData(&broken), 0);
  EXPECT_THAT(DecoderLines(Log()), ElementsAre("CAMFDecoder::PutData packet without data, size 64"));
}

}  // namespace
}  // namespace decoder_test
