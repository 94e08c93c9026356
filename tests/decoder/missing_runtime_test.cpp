// An instance on a machine without the AMF runtime: this program runs from a folder of its
// own, where no amfrt64.dll lies, so binding the runtime fails when the instance is made.
#include <gmock/gmock.h>

#include "decoder/amf_decoder.h"
#include "decoder_log.h"
#include "host_control.h"
#include "host_machine.h"
#include "platform/host_errors.h"
#include "stream_records.h"
#include "winapi_machine.h"

namespace decoder_test {
namespace {

using ::testing::ElementsAre;

TEST(MissingRuntimeTest, FailedBindingIsRecordedAndInitialisationRefuses) {
  qdx::host::Reset();
  winapi_machine_reset();
  HostMachine machine;
  ASSERT_TRUE(machine.Use(Machine{}));

  auto* decoder = new CAMFDecoder();
  EXPECT_EQ(decoder->LastErrorCode(), HostError::kDecoderInitFailed);
  const StreamDescription desc = Description(kFourccH264, 1280, 720);
  EXPECT_EQ(decoder->Init(&desc, nullptr), 0);
  EXPECT_EQ(decoder->LastErrorCode(), HostError::kDecoderInitFailed);
  EXPECT_THAT(
      DecoderLines(qdx::host::LogLines()),
      ElementsAre("CAMFDecoder::Init g_AMFFactory.Init", "CAMFDecoder::Init g_AMFFactory.Init err:0x00000001",
                  "CAMFDecoder Init Begin \n", "CAMFDecoder::Init g_AMFFactory.Init err"));
  EXPECT_EQ(decoder->GetRequiredMemoryMB(), -1);  // refused before the description was copied
  delete decoder;
  machine.Release();
  qdx::host::Reset();
}

}  // namespace
}  // namespace decoder_test
