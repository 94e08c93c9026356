// Reset: the flush path, and the rebuild when the flush fails, with their codes and lines.
#include <gmock/gmock.h>

#include "decoder_fixture.h"
#include "decoder_log.h"
#include "platform/host_errors.h"
#include "stream_records.h"

namespace decoder_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const StreamDescription kMpeg2 = ModelStream();

// Compared as one exact run, in this order: the worker's exit line comes before the component and
// the context are torn down. A rebuild logs all of it between its flush status and its "Reset
// Init" line.
const std::vector<std::string> kCloseLines = {"CAMFDecoder::Close Entered",
                                              "CAMFDecoder: exit svc.",
                                              "CAMFDecoder::Close Preparing to destroy Decoder",
                                              "CAMFDecoder::Close End destroy Context",
                                              "CAMFDecoder::Close Clear Temp",
                                              "CAMFDecoder::Close Leaved"};
// Initialising again keeps the context: no line of its device.
const std::vector<std::string> kInitAgainLines = {
    "CAMFDecoder Init Begin \n", "CAMFDecoder::Init m_pDecoder->Init", "[qdxAMF.dll]Get decoder caps:0"};

// Joins the parts in the order given, so a test can spell out a whole log sequence from single
// lines and the shared lists above.
std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The picture decoded at the end shows that the flush left the component and the worker usable,
// with no new Init.
TEST_F(DecoderTest, ResetRightAfterCreationOnlyFlushes) {
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  ClearLog();
  decoder->Reset();
  EXPECT_THAT(DecoderLines(Log()), ElementsAre("CAMFDecoder::Reset Begin", "CAMFDecoder::Reset Flush End"));
  EXPECT_EQ(decoder->LastErrorCode(), 0u);
  PutPayload(decoder.get(), 0, 7);
  EXPECT_EQ(CollectFrames(decoder.get(), 1).size(), 1u);
}

TEST_F(DecoderTest, ResetDropsQueuedFramesAndTimes) {
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  for (int i = 0; i < 3; ++i) PutPayload(decoder.get(), i, i);
  // Let the worker queue what it can; then nothing of it may come out.
  for (int i = 0; i < 2000 && amfrt_stat(AMFRT_STAT_PICTURES_OUTPUT) < 3; ++i) Sleep(1);
  // The count polled above is the runtime's. The pause gives the worker time to move those
  // pictures into the decoder's own queue, which Reset must empty as well.
  Sleep(20);
  decoder->Reset();
  EXPECT_EQ(decoder->GetFrame(), nullptr);
  PutPayload(decoder.get(), 5, 500);
  const std::vector<Frame> frames = CollectFrames(decoder.get(), 1, std::chrono::seconds(5), true);
  ASSERT_EQ(frames.size(), 1u);
  // A picture takes the smallest time recorded, so a 0, 1 or 2 left from before the Reset would
  // show here instead of 500.
  EXPECT_EQ(frames[0].record.pts, 500);
  // Payload 5, yet picture 0: the backend's count starts again after the flush.
  EXPECT_TRUE(HoldsModelPicture(frames[0], 5, 0));
  EXPECT_EQ(decoder->GetFrame(), nullptr);
}

TEST_F(DecoderTest, FailedFlushRebuildsTheInstance) {
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  PutPayload(decoder.get(), 0, 0);
  ASSERT_EQ(CollectFrames(decoder.get(), 1).size(), 1u);
  AddFault("AMFComponent::Flush", 1, amf::AMF_FAIL);
  ClearLog();
  decoder->Reset();
  // The flush's code stays readable although the rebuild that followed succeeded.
  EXPECT_EQ(decoder->LastErrorCode(), HostError::kFlushFailed);
  EXPECT_THAT(DecoderLines(Log()),
              ElementsAreArray(Concat({{"CAMFDecoder::Reset Begin", "amf Reset flush status = 1"},
                                       kCloseLines,
                                       {"CAMFDecoder::Reset Init"},
                                       kInitAgainLines,
                                       {"CAMFDecoder::Init OK", "CAMFDecoder::Reset End"}})));
  PutPayload(decoder.get(), 1, 10);
  const std::vector<Frame> frames = CollectFrames(decoder.get(), 1, std::chrono::seconds(5), true);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].record.pts, 10);
  EXPECT_TRUE(HoldsModelPicture(frames[0], 1, 0));
}

TEST_F(DecoderTest, FailedRebuildLeavesAnInstanceThatRefusesInput) {
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  AddFault("AMFComponent::Flush", 1, amf::AMF_FAIL);
  // The fault counts calls from here on, so it spares the Init made by NewReadyDecoder and hits
  // the one inside the rebuild.
  AddFault("AMFComponent::Init", 1, amf::AMF_FAIL);
  ClearLog();
  decoder->Reset();
  // The later failure replaces the code of the failed flush.
  EXPECT_EQ(decoder->LastErrorCode(), HostError::kDecoderInitFailed);
  const std::vector<std::string> lines = DecoderLines(Log());
  // The index below is unsigned: with fewer than two lines, size() - 2 would wrap round, so the
  // test must stop here.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "CAMFDecoder::Reset Init failed.");
  EXPECT_EQ(lines.back(), "CAMFDecoder::Reset End");

  Packet packet(PayloadFor(0), 0);
  EXPECT_EQ(decoder->PutData(packet.get()), -1);
  EXPECT_EQ(decoder->GetFrame(), nullptr);
  // Without a component the next reset only empties the output side; no worker starts.
  ClearLog();
  decoder->Reset();
  EXPECT_THAT(DecoderLines(Log()), ElementsAre("CAMFDecoder::Reset Begin", "CAMFDecoder::Reset Flush End"));
  // A Reset that has nothing to flush does not clear the earlier error.
  EXPECT_EQ(decoder->LastErrorCode(), HostError::kDecoderInitFailed);
}

}  // namespace
}  // namespace decoder_test
