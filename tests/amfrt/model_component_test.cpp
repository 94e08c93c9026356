// A decoder component on the model backend: the hardware-like contract of the component
// (input queue, output pool, display order, drain, flush, terminate, properties, caps).
#include <sched.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "model_component_fixture.h"
#include "winapi_d3d_control.h"

namespace amfrt_test {
namespace {

using std::chrono::milliseconds;

// How many threads of this process may run on processor `cpu` alone.
int ThreadsPinnedTo(int cpu) {
  // Linux lists a thread's processors in this line of its status file, as "2" or "0-3". The whole
  // line must match, so a thread allowed on 2-3 does not count for processor 2.
  const std::string wanted = "Cpus_allowed_list:\t" + std::to_string(cpu);
  int pinned = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    // If a thread ends during the walk, its file does not open, the loop below reads nothing and
    // the thread is not counted.
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line == wanted) ++pinned;
  }
  return pinned;
}

// One device and surface format to run the output test with.
struct OutputCase {
  Device device;
  amf::AMF_SURFACE_FORMAT format;
};

// GoogleTest finds this by its name and argument type and uses it to show the parameter in
// messages.
void PrintTo(const OutputCase& c, std::ostream* os) {
  *os << DeviceName(c.device) << (c.format == amf::AMF_SURFACE_P010 ? " P010" : " NV12");
}

// The fixture is already a test class, so only the parameter interface is added to it.
class ModelOutputTest : public ModelComponentTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(ModelOutputTest, EachInputGivesItsPictureInSubmissionOrderThenEof) {
  Start(GetParam().device, GetParam().format, 50, 30);
  // The times are out of order and one is negative. A component that sorted its output by time
  // would deliver picture 3, at -7, first, and the loop below would fail at picture 0.
  const amf::amf_pts times[] = {3000, 1000, 2000, -7, 5000};
  for (int n = 0; n < 5; ++n) ASSERT_EQ(Submit(n, times[n]), amf::AMF_OK);
  ASSERT_EQ(component_->Drain(), amf::AMF_OK);
  for (int n = 0; n < 5; ++n) {
    auto surface = NextSurface();
    ASSERT_TRUE(surface) << "picture " << n;
    EXPECT_EQ(surface->GetFormat(), GetParam().format);
    EXPECT_EQ(surface->GetMemoryType(), MemoryTypeOf(GetParam().device));
    EXPECT_EQ(surface->GetPts(), times[n]);
    EXPECT_TRUE(HoldsModelPicture(surface.Get(), n, n));
  }
  EXPECT_TRUE(ReachesEof());
  AMFPtr<amf::AMFData> data;
  // ReachesEof has already taken one AMF_EOF. Asking again shows that the end is a lasting state
  // and not a single message.
  EXPECT_EQ(component_->QueryOutput(data.ReleaseAndGetAddressOf()), amf::AMF_EOF) << "EOF stays";
  EXPECT_FALSE(data);
  EXPECT_EQ(amfrt_stat(AMFRT_STAT_PICTURES_OUTPUT), 5);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, ModelOutputTest,
                         ::testing::Values(OutputCase{Device::Dx9, amf::AMF_SURFACE_NV12},
                                           OutputCase{Device::Dx9, amf::AMF_SURFACE_P010},
                                           OutputCase{Device::Dx11, amf::AMF_SURFACE_NV12},
                                           OutputCase{Device::Dx11, amf::AMF_SURFACE_P010}),
                         [](const ::testing::TestParamInfo<OutputCase>& info) {
                           // Test names may not contain spaces, so device and format are joined
                           // directly here, unlike in PrintTo.
                           return std::string(DeviceName(info.param.device)) +
                                  (info.param.format == amf::AMF_SURFACE_P010 ? "P010" : "NV12");
                         });

// A picture is ready its decoding time after it began, and up to the set number begin at once.
TEST_F(ModelComponentTest, PicturesInFlightOverlapTheirDecodingTime) {
  constexpr auto kDecodeTime = std::chrono::milliseconds(40);
  for (int inFlight : {1, 3}) {
    SCOPED_TRACE(inFlight);
    // Both settings are made before Start, as the fixture asks for settings of the control.
    amfrt_set_decode_time_us(int(std::chrono::microseconds(kDecodeTime).count()));
    amfrt_set_pictures_in_flight(inFlight);
    Start();
    // The test runs two rounds, so the count may not be 0 here. Ready times are asked for by first
    // + n, which works whatever the count was.
    const long first = amfrt_stat(AMFRT_STAT_PICTURES_OUTPUT);  // pictures count since amfrt_reset
    EXPECT_EQ(amfrt_output_ready_ns(first), -1) << "nothing is out yet";
    constexpr int kPictures = 6;
    // Taken before the first Submit, so that decoding cannot have begun earlier and the lower
    // bounds below hold. The ready times are compared with it, so they have to be on the same
    // steady clock.
    const long long submitted = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
    for (int n = 0; n < kPictures; ++n) ASSERT_EQ(Submit(n, n), amf::AMF_OK);
    std::vector<long long> ready;
    for (int n = 0; n < kPictures; ++n) {
      ASSERT_TRUE(NextSurface()) << "picture " << n;
      ready.push_back(amfrt_output_ready_ns(first + n));
    }
    // With one picture in flight, picture 5 is due no earlier than (5 / 1 + 1) * 40 = 240 ms after
    // submission; with three, no earlier than (5 / 3 + 1) * 40 = 80 ms. The last check says
    // nothing for one in flight, where it compares picture 0 with itself; for three it wants
    // picture 2 within 20 ms of picture 0.
    const long long decodeNs = std::chrono::nanoseconds(kDecodeTime).count();
    // Picture n waits for n / inFlight earlier rounds of the engine, then takes its own time.
    for (int n = 0; n < kPictures; ++n)
      EXPECT_GE(ready[n] - submitted, (n / inFlight + 1) * decodeNs) << "picture " << n << " came too early";
    // Together they begin at once: all are out well before a second decoding time.
    EXPECT_LT(ready[inFlight - 1] - ready[0], decodeNs / 2);
    // Ends this round's component, so that the next one starts with the new number in flight.
    ReleaseAll();
  }
}

TEST_F(ModelComponentTest, QueryOutputRepeatsWhileThePictureIsBeingDecoded) {
  // The delay is long enough for the query right after Submit to come before the picture is done.
  amfrt_set_decode_delay_ms(100);
  Start();
  ASSERT_EQ(Submit(0, 0), amf::AMF_OK);
  AMFPtr<amf::AMFData> data;
  EXPECT_EQ(component_->QueryOutput(data.ReleaseAndGetAddressOf()), amf::AMF_REPEAT);
  EXPECT_FALSE(data);
  EXPECT_TRUE(HoldsModelPicture(NextSurface().Get(), 0, 0));
}

TEST_F(ModelComponentTest, InputQueueFillsWhileDecodingIsHeldAndTakesInputAgainLater) {
  const int kQueue = 3;
  amfrt_set_input_queue_size(kQueue);
  Start();
  amfrt_hold_decoding(1);  // on a component that runs already
  // The loop stops after kQueue + 1 accepted inputs at the latest, so a queue that does not fill
  // gives a failure and not an endless loop. Exactly 3 accepted also shows that the held decoder
  // takes nothing out of the queue, as input 3 would then have fitted.
  int accepted = 0;
  amf::AMF_RESULT result = amf::AMF_OK;
  while (accepted <= kQueue && (result = Submit(accepted, accepted)) == amf::AMF_OK) ++accepted;
  EXPECT_EQ(result, amf::AMF_INPUT_FULL);
  EXPECT_EQ(accepted, kQueue);
  EXPECT_FALSE(NextSurface(milliseconds(50)));
  EXPECT_EQ(amfrt_stat(AMFRT_STAT_PICTURES_OUTPUT), 0);
  amfrt_hold_decoding(0);

  // The refused buffer is taken once the queue has room; nothing is lost or reordered.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Each retry sends the same number, so the refused input 3 comes fourth, with the bytes and time
  // it had before.
  while ((result = Submit(accepted, accepted)) == amf::AMF_INPUT_FULL &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(milliseconds(2));
  }
  ASSERT_EQ(result, amf::AMF_OK);
  ++accepted;
  ASSERT_EQ(component_->Drain(), amf::AMF_OK);
  for (int n = 0; n < accepted; ++n) EXPECT_TRUE(HoldsModelPicture(NextSurface().Get(), n, n)) << n;
  EXPECT_TRUE(ReachesEof());
}

TEST_F(ModelComponentTest, ADrainWaitsWhileDecodingIsHeld) {
  Start();
  amfrt_hold_decoding(1);
  ASSERT_EQ(Submit(0, 0), amf::AMF_OK);
  // Drain returns while the input is still waiting to be decoded. It does not wait for the end
  // itself; the caller learns of that from QueryOutput.
  ASSERT_EQ(component_->Drain(), amf::AMF_OK);
  AMFPtr<amf::AMFData> data;
  const auto end = std::chrono::steady_clock::now() + milliseconds(50);
  while (std::chrono::steady_clock::now() < end) {
    ASSERT_EQ(component_->QueryOutput(data.ReleaseAndGetAddressOf()), amf::AMF_REPEAT)
        << "neither picture nor EOF";
    std::this_thread::sleep_for(milliseconds(1));
  }
  amfrt_hold_decoding(0);
  EXPECT_TRUE(HoldsModelPicture(NextSurface().Get(), 0, 0));
  EXPECT_TRUE(ReachesEof());
}

// Inputs go in one at a time and each picture is taken and kept, so after three rounds the pool is
// used up by the consumer alone, with nothing left in the component.
TEST_F(ModelComponentTest, AConsumerHoldingEverySurfaceStopsInputUntilOneComesBack) {
  const int kPool = 3;
  amfrt_set_output_pool_size(kPool);
  Start();
  std::vector<AMFPtr<amf::AMFSurface>> held;
  for (int n = 0; n < kPool; ++n) {
    ASSERT_EQ(Submit(n, n), amf::AMF_OK);
    held.push_back(NextSurface());
    ASSERT_TRUE(held.back());
  }
  EXPECT_EQ(Submit(kPool, kPool), amf::AMF_DECODER_NO_FREE_SURFACES);
  // Asked twice to show that a refusal is repeatable. It also uses up no picture index: the input
  // accepted later is still picture 3, as its check below expects.
  EXPECT_EQ(Submit(kPool, kPool), amf::AMF_DECODER_NO_FREE_SURFACES);

  // The surface that comes back is the one the next picture is decoded into.
  void* returned = held[1]->GetPlaneAt(0)->GetNative();
  held[1].Reset();
  ASSERT_EQ(Submit(kPool, kPool), amf::AMF_OK);
  auto next = NextSurface();
  EXPECT_TRUE(HoldsModelPicture(next.Get(), kPool, kPool));
  EXPECT_EQ(next->GetPlaneAt(0)->GetNative(), returned);
  // The held pictures were not touched meanwhile.
  EXPECT_TRUE(HoldsModelPicture(held[0].Get(), 0, 0));
  EXPECT_TRUE(HoldsModelPicture(held[2].Get(), 2, 2));
  // Still three surfaces, so the fourth picture was decoded without making another one.
  EXPECT_EQ(amfrt_live_objects("surface"), kPool);
}

// One picture size and pool size, with the number of surfaces expected to exist right after Init,
// before any input.
struct PreparedPoolCase {
  const char* name;
  Device device;
  amf::AMF_SURFACE_FORMAT format;
  int width;
  int height;
  int poolSize;
  int prepared;  // surfaces made by Init: the pool's, as many as fit in 64 MiB
};

void PrintTo(const PreparedPoolCase& c, std::ostream* os) { *os << c.name; }

// Runs on the same fixture as the other tests, with a PreparedPoolCase as its parameter.
class PreparedPoolTest : public ModelComponentTest, public ::testing::WithParamInterface<PreparedPoolCase> {};

// A hardware decoder sets its output surfaces up at Init: the first pictures need no new one.
TEST_P(PreparedPoolTest, InitMakesThePoolsSurfacesThatTheFirstPicturesUse) {
  const PreparedPoolCase& c = GetParam();
  amfrt_set_output_pool_size(c.poolSize);
  Start(c.device, c.format, c.width, c.height);
  EXPECT_EQ(amfrt_live_objects("surface"), c.prepared);
  // With no surface prepared, the first picture has to make one, and the fault set below would
  // stop it.
  if (c.prepared == 0) return;
  // Any surface made from here on fails to be made; the pictures must not need one.
  winapi_d3d_fail_call(c.device == Device::Dx9 ? WINAPI_D3D_CREATE_SURFACE9 : WINAPI_D3D_CREATE_TEXTURE2D, 1,
                       E_OUTOFMEMORY);
  // Each picture is held, so each needs a surface of its own, and there may be no more pictures
  // than prepared surfaces: 2 for UhdP010TwoFit, 3 for UhdFiveFit.
  const int pictures = std::min(c.prepared, 3);
  std::vector<AMFPtr<amf::AMFSurface>> held;
  for (int n = 0; n < pictures; ++n) {
    ASSERT_EQ(Submit(n, n), amf::AMF_OK);
    held.push_back(NextSurface());
    ASSERT_TRUE(held.back()) << "picture " << n;
  }
  EXPECT_EQ(amfrt_stat(AMFRT_STAT_PICTURES_DISCARDED), 0);
  // The same number as after Init, so the pictures went into prepared surfaces.
  EXPECT_EQ(amfrt_live_objects("surface"), c.prepared);
  winapi_d3d_clear_faults();  // reading the pictures back makes textures
  for (int n = 0; n < pictures; ++n) EXPECT_TRUE(HoldsModelPicture(held[n].Get(), n, n)) << "picture " << n;
}

// NV12 takes 1.5 bytes a pixel and P010 takes 3, against a limit of 67,108,864 bytes. A 3840x2160
// NV12 surface is 12,441,600 bytes, so five fit (62,208,000) and six do not (74,649,600); in P010
// two fit. Sixteen of 1920x1080 come to 49,766,400 and fit, while a single 8192x8192 surface is
// 100,663,296 and does not.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PreparedPoolTest,
    ::testing::Values(PreparedPoolCase{"Small", Device::Dx11, amf::AMF_SURFACE_NV12, 64, 48, 3, 3},
                      PreparedPoolCase{"OddSizeDx9P010", Device::Dx9, amf::AMF_SURFACE_P010, 63, 47, 3, 3},
                      PreparedPoolCase{"FullHd", Device::Dx11, amf::AMF_SURFACE_NV12, 1920, 1080, 16, 16},
                      PreparedPoolCase{"UhdFiveFit", Device::Dx11, amf::AMF_SURFACE_NV12, 3840, 2160, 16, 5},
                      PreparedPoolCase{"UhdP010TwoFit", Device::Dx11, amf::AMF_SURFACE_P010, 3840, 2160, 16,
                                       2},
                      PreparedPoolCase{"NoneFit", Device::Dx11, amf::AMF_SURFACE_NV12, 8192, 8192, 2, 0}),
    [](const ::testing::TestParamInfo<PreparedPoolCase>& info) { return std::string(info.param.name); });

TEST_F(ModelComponentTest, DecodingWaitsForAFreeSurface) {
  amfrt_set_output_pool_size(1);
  ASSERT_NO_FATAL_FAILURE(QueueTwoWhileDecodingIsHeld());
  // Keeping this picture keeps the pool's one surface away from the decoder until the reset below.
  auto first = NextSurface();
  ASSERT_TRUE(HoldsModelPicture(first.Get(), 0, 0));
  // Long past the time it takes to decode, the second picture still waits for the surface.
  EXPECT_FALSE(NextSurface(milliseconds(200)));
  first.Reset();
  EXPECT_TRUE(HoldsModelPicture(NextSurface().Get(), 1, 1));
}

TEST_F(ModelComponentTest, DrainRefusesFurtherInputAndEndsWithEof) {
  // The delay leaves pictures undecoded when Drain is called, so the drain has real work left to
  // finish.
  amfrt_set_decode_delay_ms(10);
  Start();
  for (int n = 0; n < 4; ++n) ASSERT_EQ(Submit(n, n), amf::AMF_OK);
  ASSERT_EQ(component_->Drain(), amf::AMF_OK);
  // Draining twice is allowed and must not add a second end or drop a picture.
  EXPECT_EQ(component_->Drain(), amf::AMF_OK);
  // Input 9 is none of the four before it. Had it been taken, its picture would come after picture
  // 3 and ReachesEof would fail on it.
  EXPECT_EQ(Submit(9, 9), amf::AMF_EOF);
  for (int n = 0; n < 4; ++n) EXPECT_TRUE(HoldsModelPicture(NextSurface().Get(), n, n));
  EXPECT_TRUE(ReachesEof());
}

TEST_F(ModelComponentTest, FlushDropsQueuedInputAndUndeliveredPicturesAndDecodesAfresh) {
  // At 20 ms a picture, the flush comes while later pictures are still on their way, and the queue
  // of 8 takes all six inputs without a retry.
  amfrt_set_decode_delay_ms(20);
  amfrt_set_input_queue_size(8);
  Start();
  for (int n = 0; n < 6; ++n) ASSERT_EQ(Submit(n, n), amf::AMF_OK);
  ASSERT_TRUE(NextSurface());
  ASSERT_EQ(component_->Flush(), amf::AMF_OK);
  // The wait is five times the decoding delay, so a picture that survived the flush would have
  // time to show up.
  EXPECT_FALSE(NextSurface(milliseconds(100))) << "a picture from before the flush";

  // The picture index starts again, and the new input is all that comes out.
  ASSERT_EQ(Submit(10, 100), amf::AMF_OK);
  ASSERT_EQ(Submit(11, 110), amf::AMF_OK);
  ASSERT_EQ(component_->Drain(), amf::AMF_OK);
  // Input 10 is checked as picture 0 and input 11 as picture 1: the index counts from the flush
  // and not from Start.
  EXPECT_TRUE(HoldsModelPicture(NextSurface().Get(), 10, 0));
  EXPECT_TRUE(HoldsModelPicture(NextSurface().Get(), 11, 1));
  EXPECT_TRUE(ReachesEof());
}

TEST_F(ModelComponentTest, FlushAfterEndOfStreamTakesInputAgain) {
  Start();
  ASSERT_EQ(Submit(0, 0), amf::AMF_OK);
  ASSERT_EQ(component_->Drain(), amf::AMF_OK);
  ASSERT_TRUE(NextSurface());
  ASSERT_TRUE(ReachesEof());
  // After a drain the component answers input with AMF_EOF. Flush ends that state without
  // Terminate and Init.
  ASSERT_EQ(component_->Flush(), amf::AMF_OK);
  ASSERT_EQ(Submit(1, 1), amf::AMF_OK);
  EXPECT_TRUE(HoldsModelPicture(NextSurface().Get(), 1, 0));
}

TEST_F(ModelComponentTest, FlushFreesADecoderWaitingForASurface) {
  amfrt_set_output_pool_size(1);
  ASSERT_NO_FATAL_FAILURE(QueueTwoWhileDecodingIsHeld());
  auto held = NextSurface();
  ASSERT_TRUE(held);
  // Picture 1 comes to wait for the held surface; the flush drops it.
  std::this_thread::sleep_for(milliseconds(100));
  // The flush comes before the held surface is let go. In the other order the waiting decoder
  // would get its surface and could still deliver picture 1.
  ASSERT_EQ(component_->Flush(), amf::AMF_OK);
  held.Reset();
  EXPECT_FALSE(NextSurface(milliseconds(50)));
  ASSERT_EQ(Submit(2, 2), amf::AMF_OK);
  // Input 2 is checked as picture 0, which also shows that picture 1 left nothing behind.
  EXPECT_TRUE(HoldsModelPicture(NextSurface().Get(), 2, 0));
}

TEST_F(ModelComponentTest, FlushGivesTheSurfacesOfWrittenPicturesBackAndCountsThemDiscarded) {
  const int kPool = 3;
  amfrt_set_output_pool_size(kPool);
  Start();
  for (int n = 0; n < kPool; ++n) ASSERT_EQ(Submit(n, n), amf::AMF_OK);
  // Every picture written and queued for QueryOutput, none taken: the pool is used up.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (amfrt_stat(AMFRT_STAT_PICTURES_OUTPUT) < kPool) ASSERT_LT(std::chrono::steady_clock::now(), end);
  // Here the surfaces are held by the component's own output and not by the consumer, and input is
  // refused in the same way.
  EXPECT_EQ(Submit(kPool, kPool), amf::AMF_DECODER_NO_FREE_SURFACES);

  ASSERT_EQ(component_->Flush(), amf::AMF_OK);
  // The count covers pictures that were finished but not taken, so it has to equal the pool size
  // exactly.
  EXPECT_EQ(amfrt_stat(AMFRT_STAT_PICTURES_DISCARDED), kPool);
  // A pool's worth of new input decodes into the surfaces that came back.
  for (int n = 0; n < kPool; ++n) ASSERT_EQ(Submit(10 + n, n), amf::AMF_OK);
  ASSERT_EQ(component_->Drain(), amf::AMF_OK);
  for (int n = 0; n < kPool; ++n) EXPECT_TRUE(HoldsModelPicture(NextSurface().Get(), 10 + n, n));
  EXPECT_TRUE(ReachesEof());
  // Both batches together used three surfaces; the flush did not make the component replace them.
  EXPECT_EQ(amfrt_live_objects("surface"), kPool);
}

TEST_F(ModelComponentTest, TerminateEndsDecodingWhileSurfacesAreHeldAndInitStartsAgain) {
  amfrt_set_output_pool_size(2);
  Start(Device::Dx9);
  // The results are ignored on purpose: with a pool of two, inputs 2 and 3 may be refused,
  // depending on how far decoding has come. The test needs just the first two.
  for (int n = 0; n < 4; ++n) Submit(n, n);
  auto first = NextSurface();
  auto second = NextSurface();
  // Both surfaces of the pool are now held, so Terminate has to work without getting any of them
  // back.
  ASSERT_TRUE(first && second);
  ASSERT_EQ(component_->Terminate(), amf::AMF_OK);
  AMFPtr<amf::AMFData> data;
  EXPECT_EQ(component_->QueryOutput(data.ReleaseAndGetAddressOf()), amf::AMF_NOT_INITIALIZED);
  EXPECT_EQ(Submit(5, 5), amf::AMF_NOT_INITIALIZED);
  // Held surfaces stay valid after the end of their session and go once released.
  EXPECT_TRUE(HoldsModelPicture(first.Get(), 0, 0));
  EXPECT_EQ(amfrt_live_objects("surface"), 2);
  first.Reset();
  second.Reset();
  // With the session over there is no pool to go back to, so letting go of a surface destroys it.
  EXPECT_EQ(amfrt_live_objects("surface"), 0);

  ASSERT_EQ(component_->Init(amf::AMF_SURFACE_NV12, 64, 48), amf::AMF_OK);
  ASSERT_EQ(Submit(6, 6), amf::AMF_OK);
  // A new session counts its pictures from 0 again.
  EXPECT_TRUE(HoldsModelPicture(NextSurface().Get(), 6, 0));
}

TEST_F(ModelComponentTest, CallsOutsideAnInitialisedSessionAreRefused) {
  // Made by hand because Start would also call Init.
  context_ = NewContext(Device::Dx11);
  component_ = NewComponent(context_.Get(), u"AMFVideoDecoderUVD_H264_AVC");
  AMFPtr<amf::AMFData> data;
  EXPECT_EQ(component_->QueryOutput(data.ReleaseAndGetAddressOf()), amf::AMF_NOT_INITIALIZED);
  EXPECT_EQ(Submit(0, 0), amf::AMF_NOT_INITIALIZED);
  EXPECT_EQ(component_->Drain(), amf::AMF_NOT_INITIALIZED);
  EXPECT_EQ(component_->Flush(), amf::AMF_NOT_INITIALIZED);
  // Ending a session that was not begun succeeds, unlike the four calls above.
  EXPECT_EQ(component_->Terminate(), amf::AMF_OK);

  struct Case {
    amf::AMF_SURFACE_FORMAT format;
    int width, height;
    amf::AMF_RESULT expected;
  };
  // The order matters, as the cases run on one component. The refused ones leave it uninitialised,
  // so the P010 case at 64x48 can succeed, and the last case is refused just because that one did.
  const Case cases[] = {
      {amf::AMF_SURFACE_UNKNOWN, 64, 48, amf::AMF_NOT_SUPPORTED},
      {static_cast<amf::AMF_SURFACE_FORMAT>(7), 64, 48, amf::AMF_NOT_SUPPORTED},
      {amf::AMF_SURFACE_NV12, 0, 48, amf::AMF_INVALID_ARG},
      {amf::AMF_SURFACE_NV12, 64, -1, amf::AMF_INVALID_ARG},
      {amf::AMF_SURFACE_P010, 16385, 48, amf::AMF_INVALID_ARG},
      {amf::AMF_SURFACE_P010, 64, 48, amf::AMF_OK},
      {amf::AMF_SURFACE_NV12, 64, 48, amf::AMF_ALREADY_INITIALIZED},
  };
  for (const Case& c : cases) EXPECT_EQ(component_->Init(c.format, c.width, c.height), c.expected);

  AMFPtr<amf::AMFContext> unbound;
  // This context is created without a device. A component can still be made from it, but its Init
  // is refused although the format and size are good.
  ASSERT_EQ(factory_->CreateContext(unbound.ReleaseAndGetAddressOf()), amf::AMF_OK);
  auto orphan = NewComponent(unbound.Get(), u"AMFVideoDecoderHW_AV1");
  EXPECT_EQ(orphan->Init(amf::AMF_SURFACE_NV12, 64, 48), amf::AMF_NOT_INITIALIZED);
}

TEST_F(ModelComponentTest, OnlyBuffersOfTheRuntimeAreTakenAsInput) {
  Start();
  EXPECT_EQ(component_->SubmitInput(nullptr), amf::AMF_INVALID_POINTER);
  AMFPtr<amf::AMFSurface> surface;
  // The surface comes from the component's own context, so its kind is the one thing wrong with it
  // as input.
  ASSERT_EQ(context_->AllocSurface(amf::AMF_MEMORY_DX11, amf::AMF_SURFACE_NV12, 16, 16,
                                   surface.ReleaseAndGetAddressOf()),
            amf::AMF_OK);
  EXPECT_EQ(component_->SubmitInput(surface.Get()), amf::AMF_INVALID_ARG);
}

TEST_F(ModelComponentTest, PropertiesAreCheckedAndExtraDataIsKept) {
  Start();
  struct Case {
    const WCHAR* name;
    amf::AMFVariantStruct value;
    amf::AMF_RESULT expected;
  };
  // The order matters here too: TimestampMode is set to AMF_TS_DECODE, then to 0, and then refused
  // twice. Reading 0 afterwards shows that a refused value leaves the old one in place. ExtraData
  // takes neither a null interface nor an object that is not a buffer, while an unknown name is
  // accepted.
  const Case cases[] = {
      {u"TimestampMode", amf::VariantInt64(amf::AMF_TS_DECODE), amf::AMF_OK},
      {u"TimestampMode", amf::VariantInt64(0), amf::AMF_OK},
      {u"TimestampMode", amf::VariantInt64(3), amf::AMF_INVALID_ARG},
      {u"TimestampMode", amf::VariantInterface(nullptr), amf::AMF_INVALID_ARG},
      {u"ExtraData", amf::VariantInt64(1), amf::AMF_INVALID_ARG},
      {u"ExtraData", amf::VariantInterface(context_.Get()), amf::AMF_INVALID_ARG},
      {u"ExtraData", amf::VariantInterface(nullptr), amf::AMF_INVALID_ARG},
      {u"SomethingElse", amf::VariantInt64(5), amf::AMF_OK},
  };
  for (const Case& c : cases) EXPECT_EQ(component_->SetProperty(c.name, c.value), c.expected);
  EXPECT_EQ(component_->SetProperty(nullptr, amf::VariantInt64(1)), amf::AMF_INVALID_POINTER);

  amf::AMFVariantStruct mode{};
  ASSERT_EQ(component_->GetProperty(u"TimestampMode", &mode), amf::AMF_OK);
  EXPECT_EQ(mode.int64Value, 0);

  // The component keeps its own reference on the extra data.
  auto extra = NewBuffer(context_.Get(), {1, 2, 3});
  ASSERT_EQ(component_->SetProperty(u"ExtraData", amf::VariantInterface(extra.Get())), amf::AMF_OK);
  extra.Reset();
  // The test's own reference is gone, so the one buffer still alive is held by the component.
  EXPECT_EQ(amfrt_live_objects("buffer"), 1);
  component_.Reset();
  // Releasing the component gives up its reference and with it the buffer.
  EXPECT_EQ(amfrt_live_objects("buffer"), 0);
}

TEST_F(ModelComponentTest, CapsReportTheAccelerationTypeTheControlSets) {
  Start();
  const amf::AMF_ACCELERATION_TYPE types[] = {amf::AMF_ACCEL_HARDWARE, amf::AMF_ACCEL_NOT_SUPPORTED,
                                              amf::AMF_ACCEL_GPU, amf::AMF_ACCEL_SOFTWARE};
  for (amf::AMF_ACCELERATION_TYPE type : types) {
    // Set while the component is already running, so the type has to be looked up when caps are
    // asked for and not fixed at Init.
    amfrt_set_acceleration_type(type);
    AMFPtr<amf::AMFCaps> caps;
    ASSERT_EQ(component_->GetCaps(caps.ReleaseAndGetAddressOf()), amf::AMF_OK);
    ASSERT_TRUE(caps);
    EXPECT_EQ(caps->GetAccelerationType(), type);
  }
  // The last type set was software, so reading hardware below shows that the reset brought the
  // default back.
  amfrt_reset();
  AMFPtr<amf::AMFCaps> caps;
  ASSERT_EQ(component_->GetCaps(caps.ReleaseAndGetAddressOf()), amf::AMF_OK);
  EXPECT_EQ(caps->GetAccelerationType(), amf::AMF_ACCEL_HARDWARE);
}

TEST_F(ModelComponentTest, TheDecodingThreadRunsOnTheProcessorTheControlNames) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int cpu = -1;
  // The last match wins, which gives the highest allowed processor below 64.
  for (int n = 0; n < 64; ++n)
    if (CPU_ISSET(n, &allowed)) cpu = n;
  // With a single processor every thread's list would name just that one, and a pinned thread
  // could not be told from the rest.
  if (CPU_COUNT(&allowed) < 2 || cpu < 0) GTEST_SKIP() << "needs two processors";
  // Other threads may be pinned there already, so the checks compare with this count and not with
  // 0.
  const int before = ThreadsPinnedTo(cpu);

  amfrt_set_decoding_cpu(cpu);
  Start();
  ASSERT_EQ(Submit(0, 0), amf::AMF_OK);
  // Waiting for a picture makes sure that the decoding thread is running before threads are
  // counted.
  EXPECT_TRUE(HoldsModelPicture(NextSurface().Get(), 0, 0));
  EXPECT_EQ(ThreadsPinnedTo(cpu), before + 1) << "the decoding thread alone";
  ASSERT_EQ(component_->Terminate(), amf::AMF_OK);
  // Holds only if the thread has ended by the time Terminate returns.
  EXPECT_EQ(ThreadsPinnedTo(cpu), before);

  // -1 takes the choice of processor back. It is set between sessions, so the thread of the next
  // Init starts without it.
  amfrt_set_decoding_cpu(-1);
  ASSERT_EQ(component_->Init(format_, width_, height_), amf::AMF_OK);
  ASSERT_EQ(Submit(1, 0), amf::AMF_OK);
  EXPECT_TRUE(HoldsModelPicture(NextSurface().Get(), 1, 0));
  EXPECT_EQ(ThreadsPinnedTo(cpu), before);
}

}  // namespace
}  // namespace amfrt_test
