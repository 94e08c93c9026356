// Close and the destructor: their log sequences, and that failures of the component or
// context are logged and change nothing else.
#include <gmock/gmock.h>

#include "decoder_fixture.h"
#include "decoder_log.h"
#include "stream_records.h"

namespace decoder_test {
namespace {

using ::testing::ElementsAre;

const StreamDescription kMpeg2 = Description(kFourccMPV2, 64, 48);
const StreamDescription kH264 = Description(kFourccH264, 64, 48);

// An instance that was never initialised has no worker, so no "exit svc." line appears. The second
// round shows that Close may be repeated and logs the same steps again.
TEST_F(DecoderTest, CloseWithoutComponentLogsOnlyItsSteps) {
  DecoderPtr decoder = NewDecoder();
  for (int round = 0; round < 2; ++round) {
    ClearLog();
    decoder->Close();
    EXPECT_THAT(Log(),
                ElementsAre("CAMFDecoder::Close Entered", "CAMFDecoder::Close Preparing to destroy Decoder",
                            "CAMFDecoder::Close End destroy Context", "CAMFDecoder::Close Clear Temp",
                            "CAMFDecoder::Close Leaved"))
        << "round " << round;
  }
}

// ElementsAre fixes the whole log and its order: the worker's exit line must come before the
// component is taken down, since the worker uses that component.
TEST_F(DecoderTest, CloseOfAReadyInstanceStopsTheWorkerThenEndsTheComponent) {
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  ClearLog();
  decoder->Close();
  EXPECT_THAT(Log(), ElementsAre("CAMFDecoder::Close Entered", "CAMFDecoder: exit svc.",
                                 "CAMFDecoder::Close Preparing to destroy Decoder",
                                 "CAMFDecoder::Close End destroy Context", "CAMFDecoder::Close Clear Temp",
                                 "CAMFDecoder::Close Leaved"));
  // Counted while the decoder still exists, so the numbers show what Close itself released and not
  // what the destructor does later.
  EXPECT_EQ(amfrt_live_objects("component"), 0);
  EXPECT_EQ(amfrt_live_objects("context"), 1);  // kept for a later initialisation
}

// A failing call of the teardown: its line, and every later step still runs.
struct TeardownFaultCase {
  // Becomes the test's name suffix, so it must be unique and hold only letters and digits.
  const char* name;
  const char* method;
  // The full expected line; the injected AMF_FAIL shows in it as 0x00000001.
  const char* line;
};

const TeardownFaultCase kCloseFaults[] = {
    {"Drain", "AMFComponent::Drain", "CAMFDecoder::Close m_pDecoder->Drain failed err:0x00000001."},
    {"Flush", "AMFComponent::Flush", "CAMFDecoder::Close m_pDecoder->Flush failed err:0x00000001."},
    {"Terminate", "AMFComponent::Terminate",
     "CAMFDecoder::Close m_pDecoder->Terminate failed err:0x00000001."},
};

class CloseFaultTest : public DecoderTest, public ::testing::WithParamInterface<TeardownFaultCase> {};

TEST_P(CloseFaultTest, IsLoggedAndCloseGoesOn) {
  const TeardownFaultCase& c = GetParam();
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  // Counts are taken as a baseline after initialisation, so that only the calls made by Close are
  // compared below.
  const long flushes = amfrt_call_count("AMFComponent::Flush");
  const long terminates = amfrt_call_count("AMFComponent::Terminate");
  // Added only once the decoder is ready, so that the fault cannot hit a call made during
  // initialisation.
  AddFault(c.method, 1, amf::AMF_FAIL);
  ClearLog();
  decoder->Close();
  // Only the three named lines are compared, which places the failure between the start of the
  // teardown and its end whichever step fails.
  EXPECT_THAT(
      LinesAmong(Log(),
                 {c.line, "CAMFDecoder::Close Preparing to destroy Decoder", "CAMFDecoder::Close Leaved"}),
      ElementsAre("CAMFDecoder::Close Preparing to destroy Decoder", c.line, "CAMFDecoder::Close Leaved"));
  // One more call of each is expected in all three cases: a failed Drain must not keep Flush from
  // running, nor a failed Flush keep Terminate from running, and the faulted call itself is
  // counted.
  EXPECT_EQ(amfrt_call_count("AMFComponent::Flush"), flushes + 1);
  EXPECT_EQ(amfrt_call_count("AMFComponent::Terminate"), terminates + 1);
  // A teardown failure goes to the log alone; the error code a host can read stays 0.
  EXPECT_EQ(decoder->LastErrorCode(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Faults, CloseFaultTest, ::testing::ValuesIn(kCloseFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Destroying an instance whose initialisation failed, as Create does: the destructor's
// two lines and, between them, only those of calls that fail.
struct DestructorCase {
  const char* name;
  const char* initFault;  // where initialisation fails
  // Which call of initFault fails, counted from 1.
  long initFaultCall;
  const char* teardownFault;  // a failing call of the destructor, or null
  // The destructor's complete log in order, so an extra line fails the case as much as a missing
  // one.
  std::vector<std::string> lines;
};

// clang-format off
const DestructorCase kDestructorCases[] = {
    {"ContextOnly", "AMFFactory::CreateComponent", 1, nullptr,
     {"CAMFDecoder::Destructor enter.", "CAMFDecoder::Destructor exit."}},
    {"ContextTerminateFails", "AMFFactory::CreateComponent", 1, "AMFContext::Terminate",
     {"CAMFDecoder::Destructor enter.", "CAMFDecoder::~CAMFDecoder context terminate err:0x00000001",
      "CAMFDecoder::Destructor exit."}},
    // The component was never initialised, so its flush fails as well.
    {"ComponentKept", "AMFComponent::GetCaps", 1, nullptr,
     {"CAMFDecoder::Destructor enter.", "CAMFDecoder::~CAMFDecoder decoder flush err:0x0000000d",
      "CAMFDecoder::Destructor exit."}},
    {"ComponentFlushFails", "AMFComponent::GetCaps", 1, "AMFComponent::Flush",
     {"CAMFDecoder::Destructor enter.", "CAMFDecoder::~CAMFDecoder decoder flush err:0x00000001",
      "CAMFDecoder::Destructor exit."}},
    {"ComponentTerminateFails", "AMFComponent::GetCaps", 1, "AMFComponent::Terminate",
     {"CAMFDecoder::Destructor enter.", "CAMFDecoder::~CAMFDecoder decoder flush err:0x0000000d",
      "CAMFDecoder::~CAMFDecoder decoder terminate err:0x00000001", "CAMFDecoder::Destructor exit."}},
};
// clang-format on

class DestructorTest : public DecoderTest, public ::testing::WithParamInterface<DestructorCase> {};

// The error code tells an injected failure from a natural one: in ComponentFlushFails the flush
// reports 0x00000001 from the fault, while in ComponentKept it reports 0x0000000d from the
// component itself.
TEST_P(DestructorTest, LogsOnlyFailingCalls) {
  const DestructorCase& c = GetParam();
  // Both faults are in place before Init, so a teardownFault row works only if initialisation does
  // not call that method first.
  AddFault(c.initFault, c.initFaultCall, amf::AMF_FAIL, true);
  if (c.teardownFault) AddFault(c.teardownFault, 1, amf::AMF_FAIL);
  DecoderPtr decoder = NewDecoder();
  // Here 0 means that Init failed, which each case needs in order to leave a half-built instance
  // behind.
  ASSERT_EQ(decoder->Init(&kH264, nullptr), 0);
  ClearLog();
  // The destructor has finished when the log is read, and release() keeps the smart pointer from
  // deleting the instance a second time at the end of the scope.
  delete decoder.release();
  EXPECT_EQ(Log(), c.lines);
}

INSTANTIATE_TEST_SUITE_P(FailedInit, DestructorTest, ::testing::ValuesIn(kDestructorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DecoderTest, DestroyingARunningInstanceStopsItsWorkerFirst) {
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  // Declared outside the delete below, so the packet outlives the decoder and its bytes stay valid
  // while the worker is being stopped.
  Packet packet(PayloadFor(0), 0);
  ASSERT_EQ(decoder->PutData(packet.get()), 0);
  // No Close: the destructor itself must end the worker before the members it uses go.
  ClearLog();
  delete decoder.release();
  const std::vector<std::string> log = Log();
  // An assertion rather than an expectation, because front() and back() on an empty log would be
  // undefined.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front(), "CAMFDecoder::Destructor enter.");
  // Only the first line, the last line and a single worker exit are required; with three lines at
  // least, the exit falls between the other two.
  EXPECT_EQ(CountOf(log, "CAMFDecoder: exit svc."), 1u);
  EXPECT_EQ(log.back(), "CAMFDecoder::Destructor exit.");
}

}  // namespace
}  // namespace decoder_test
