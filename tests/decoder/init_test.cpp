// Initialisation: every refusal and failure with its host error code and log lines, and
// the choices an admitted stream gets (component, output format, device).
#include <gmock/gmock.h>

#include "decoder_fixture.h"
#include "decoder_log.h"
#include "hevc_configs.h"
#include "host_control.h"
#include "platform/host_errors.h"
#include "stream_records.h"

namespace decoder_test {
namespace {

using ::testing::ElementsAreArray;

// The first checks let this code through: its row below opens the D3D11 context and fails only at
// component creation, with err:0x00000000 in the line because no runtime call failed.
constexpr uint32_t kUnknownFourcc = MakeFourcc('X', 'V', 'I', 'D');

// Selects the codec configuration handed to Init. kNone stands for a null pointer, not for an
// empty set; both parameterised tests make that distinction when they call Init.
enum class Config { kNone, kOpaque, kHevcMain, kHevcMain10 };

// One runtime call made to misbehave; a null method means the run has no fault. With only a method
// given, as in {"AMFContext::InitDX11"}, the first call returns AMF_FAIL, which the log shows as
// err:0x00000001.
struct Fault {
  const char* method = nullptr;
  // Counted from 1, to tell apart calls of the same method: the first SetProperty sets the
  // timestamp mode, the second hands over the extra data.
  long nthCall = 1;
  // A plain int because not every faulted method returns a status: for
  // AMFCaps::GetAccelerationType the rows put the acceleration type itself here, -1 or 2.
  int result = amf::AMF_FAIL;
  // Together with AMF_OK this makes a call that reports success yet gives no object, so Init has
  // to test the pointer as well as the status. Such rows expect err:0x00000000 in the log.
  bool nullObject = false;
};

// The rows fill this by position, so a new or moved field has to be matched in each row of
// kRefusals.
struct InitCase {
  const char* name;
  Machine machine;
  StreamDescription desc;
  Config config;
  Fault fault;
  int result;
  // Stays 0 for refusals that set no code, such as a non-zero pixel format, an excluded driver or
  // an unsupported acceleration type. Those can be told apart only by their log lines, if they
  // have any.
  uint32_t lastError;
  // The decoder's lines after "CAMFDecoder Init Begin \n".
  std::vector<std::string> lines;
};

// Works on its own copy, so the shared descriptions below stay unchanged. The member pointer lets
// a row name the one field in which it differs.
StreamDescription With(StreamDescription desc, uint32_t StreamDescription::*field, uint32_t value) {
  desc.*field = value;
  return desc;
}

Machine OnDevice(HostDevice device) {
  Machine machine;
  machine.device = device;
  return machine;
}

Machine WithAdapter(HostDevice device, uint32_t vendorId, const char* name) {
  Machine machine = OnDevice(device);
  machine.vendorId = vendorId;
  machine.adapterName = name;
  return machine;
}

Machine WithDriver(const WCHAR* version) {
  Machine machine;
  machine.driverVersion = version;
  return machine;
}

// Has no device, so the check falls back on the display: "NVIDIA" ends in the checkAMDCard error,
// while the admitted row without a device keeps the default maker and decodes on D3D9.
Machine WithDisplay(const char* maker) {
  Machine machine = OnDevice(HostDevice::kNone);
  machine.displayMaker = maker;
  return machine;
}

// These must stay above the case tables, which copy them: objects in one source file are
// initialised in the order of their definition. The size also shows up in the expected values, as
// w=1280 h=720 in a log line and as 120 or 168 MB.
const StreamDescription kH264 = Description(kFourccH264, 1280, 720);
const StreamDescription kHevc = Description(kFourccHEVC, 1280, 720);
const StreamDescription kMpeg2 = Description(kFourccMPV2, 1280, 720);

// Logged before the outcome of the context's initialisation is known, since the failing context
// rows expect it too. A refused row without this line or the DX9 one was stopped before any device
// was opened.
const char kDx11[] = "[CAMFDecoder]AMF init DX11 Device";
const char kDx9[] = "[CAMFDecoder]AMF init DX9 Device";
// Precedes the caps query as well as the component's own Init, so a row that fails on the caps
// already contains it.
const char kComponentInit[] = "CAMFDecoder::Init m_pDecoder->Init";
// Type 0 is the value the admitted rows see; the refusal table covers -1 and 2.
const char kCaps0[] = "[qdxAMF.dll]Get decoder caps:0";

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// Config grows. For kNone the result is empty and the tests pass null instead.
std::vector<uint8_t> ConfigBytes(Config config) {
  switch (config) {
    case Config::kOpaque:
      return {0x00, 0x00, 0x01, 0xB3, 0x50, 0x02, 0xD0, 0x13};
    case Config::kHevcMain:
      return HevcMainConfig();
    case Config::kHevcMain10:
      return HevcMain10Config();
    case Config::kNone:
      break;
  }
  return {};
}

// clang-format off
const InitCase kRefusals[] = {
    {"PixelFormatNotZero", Machine{}, With(kH264, &StreamDescription::pixelFormat, 3), Config::kNone, {}, 0, 0, {}},
    {"D3D9AdapterOfAnotherMaker", WithAdapter(HostDevice::kD3D9, 0x10DE, "NVIDIA GeForce RTX 3060"), kH264,
     Config::kNone, {}, 0, HostError::kAdapterRefused, {"[CAMFDecoder] checkAMDD3D9 error"}},
    {"D3D11AdapterOfAnotherMaker", WithAdapter(HostDevice::kD3D11, 0x8086, "Intel(R) UHD Graphics"), kH264,
     Config::kNone, {}, 0, HostError::kAdapterRefused, {"[CAMFDecoder] checkAMDD3D11 error"}},
    {"D3D11AdapterOnRefusedList", WithAdapter(HostDevice::kD3D11, 0x1002, "AMD Radeon HD 7800 Series"), kH264,
     Config::kNone, {}, 0, HostError::kAdapterRefused, {"[CAMFDecoder] checkAMDD3D11 error"}},
    {"NoDeviceWithNvidiaDisplay", WithDisplay("NVIDIA"), kH264, Config::kNone, {}, 0,
     HostError::kAdapterRefused, {"[CAMFDecoder] checkAMDCard error"}},
    {"DriverOnExclusionList", WithDriver(W("31.0.12029.10015")), kH264, Config::kNone, {}, 0, 0, {}},
    {"H264TenBit", Machine{}, With(kH264, &StreamDescription::depthCode, 30), Config::kNone, {}, 0,
     HostError::kTenBitUnsupported, {"CAMFDecoder::Init Source Is H264 and 10bit, can not GPU Decode"}},
    {"HevcProbedTenBitOnD3D9", OnDevice(HostDevice::kD3D9), kHevc, Config::kHevcMain10, {}, 0,
     HostError::kTenBitUnsupported,
     {"find 10BitHigherFormat and pCodec->pix_fmt = " + std::to_string(kHostPixelFormatYuv420p10),
      "CAMFDecoder::Init Check is 10bit", "CAMFDecoder::Init 10bit cannot use dx9"}},
    {"FactoryGivesNoContext", Machine{}, kH264, Config::kNone, {"AMFFactory::CreateContext", 1, amf::AMF_OK, true},
     0, HostError::kNoContext, {"CAMFDecoder::Init factory get context err:0x00000000"}},
    {"ContextOnD3D11Fails", Machine{}, kH264, Config::kNone, {"AMFContext::InitDX11"}, 0,
     HostError::kDecoderInitFailed, {kDx11, "CAMFDecoder::Init Context err:0x00000001"}},
    {"ContextOnD3D9Fails", OnDevice(HostDevice::kD3D9), kH264, Config::kNone, {"AMFContext::InitDX9"}, 0,
     HostError::kDecoderInitFailed, {kDx9, "CAMFDecoder::Init Context err:0x00000001"}},
    {"ComponentCreationFails", Machine{}, kH264, Config::kNone, {"AMFFactory::CreateComponent"}, 0,
     HostError::kDecoderInitFailed, {kDx11, "CAMFDecoder::Init CreateDecoder err:0x00000001"}},
    {"UnknownStreamType", Machine{}, Description(kUnknownFourcc, 1280, 720), Config::kNone, {}, 0,
     HostError::kDecoderInitFailed, {kDx11, "CAMFDecoder::Init CreateDecoder err:0x00000000"}},
    {"TimestampModeRefused", Machine{}, kH264, Config::kNone, {"AMFComponent::SetProperty", 1}, 0,
     HostError::kDecoderInitFailed,
     {kDx11, "CAMFDecoder::Init Decoder setProperty AMF_TIMESTAMP_MODE err:0x00000001"}},
    {"NoBufferForConfiguration", Machine{}, kMpeg2, Config::kOpaque, {"AMFContext::AllocBuffer", 1}, 0,
     HostError::kNoConfigurationMemory, {kDx11, "CAMFDecoder::Init Context AllocBuffer err:0x00000001"}},
    {"ConfigurationBufferWithoutMemory", Machine{}, kMpeg2, Config::kOpaque, {"AMFBuffer::GetNative", 1}, 0,
     HostError::kNoConfigurationMemory, {kDx11, "CAMFDecoder::Init get native data buffer failed."}},
    {"ExtraDataRefused", Machine{}, kMpeg2, Config::kOpaque, {"AMFComponent::SetProperty", 2}, 0,
     HostError::kConfigurationRefused,
     {kDx11, "CAMFDecoder::Init Decoder setProperty AMF_VIDEO_DECODER_EXTRADATA err:0x00000001"}},
    {"NoCaps", Machine{}, kH264, Config::kNone, {"AMFComponent::GetCaps", 1, amf::AMF_OK, true}, 0,
     HostError::kConfigurationRefused,
     {kDx11, kComponentInit, "[qdxAMF.dll]Cannot get decoder caps err:0x00000000"}},
    {"AccelerationNotSupported", Machine{}, kH264, Config::kNone, {"AMFCaps::GetAccelerationType", 1, -1}, 0, 0,
     {kDx11, kComponentInit, "[qdxAMF.dll]Get decoder caps:-1",
      "[qdxAMF.dll]Not support acceleration type:-1!!!!!!!!!!!!"}},
    {"SoftwareAcceleration", Machine{}, kH264, Config::kNone, {"AMFCaps::GetAccelerationType", 1, 2}, 0, 0,
     {kDx11, kComponentInit, "[qdxAMF.dll]Get decoder caps:2", "[qdxAMF.dll]Not support acceleration type:2!!!!!!!!!!!!"}},
    {"ComponentInitFails", Machine{}, kH264, Config::kNone, {"AMFComponent::Init"}, 0,
     HostError::kDecoderInitFailed,
     {kDx11, kComponentInit, kCaps0, "CAMFDecoder::Init Decoder Init with w=1280 h=720 err:0x00000001"}},
};
// clang-format on

class InitRefusalTest : public DecoderTest, public ::testing::WithParamInterface<InitCase> {};

// Each row runs on a machine, and with a fault, that are in place before the decoder exists,
// because the constructor already binds the runtime. The test then compares the return value, the
// error code and the complete log of one Init.
TEST_P(InitRefusalTest, RefusesWithCodeAndLines) {
  const InitCase& c = GetParam();
  UseMachine(c.machine);
  if (c.fault.method) AddFault(c.fault.method, c.fault.nthCall, c.fault.result, c.fault.nullObject);
  // Declared outside the inner block, so the configuration outlives the decoder that was given it.
  const ConfigSet config(ConfigBytes(c.config));
  {
    DecoderPtr decoder = NewDecoder();
    // Drops what construction logged, so that the comparison starts at the "Init Begin" line.
    ClearLog();
    // The checks here are EXPECT, not ASSERT: a failed one must not leave the block early, or
    // DecoderPtr's own deleter would run instead of the plain delete at the end.
    EXPECT_EQ(decoder->Init(&c.desc, c.config == Config::kNone ? nullptr : config.get()), c.result);
    EXPECT_EQ(decoder->LastErrorCode(), c.lastError) << std::hex << decoder->LastErrorCode();
    std::vector<std::string> expected{"CAMFDecoder Init Begin \n"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    // Compares order and number too, so an extra line fails the test. A row with empty lines
    // demands that the refusal logs nothing after the first line.
    EXPECT_THAT(DecoderLines(Log()), ElementsAreArray(expected));
    delete decoder.release();  // as Create does after a failed Init: no Close
  }
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Refusals, InitRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows the runtime's objects through a failure at the last step: the component is terminated
// once and released within Init, while the context lives until the delete.
TEST_F(DecoderTest, FailedComponentInitTerminatesTheComponent) {
  AddFault("AMFComponent::Init", 1, amf::AMF_FAIL);
  DecoderPtr decoder = NewDecoder();
  EXPECT_EQ(decoder->Init(&kH264, nullptr), 0);
  EXPECT_EQ(amfrt_call_count("AMFComponent::Terminate"), 1);
  EXPECT_EQ(amfrt_live_objects("component"), 0);
  EXPECT_EQ(amfrt_live_objects("context"), 1);  // kept until the instance is destroyed
  delete decoder.release();
  EXPECT_EQ(amfrt_live_objects("context"), 0);
}

// Calls Init twice on one instance. The ten-bit refusal sets a code; the pixel format refusal sets
// none and does not clear the old one, so a host reading the error after the second call still
// gets the first reason.
TEST_F(DecoderTest, RefusalWithoutCodeKeepsTheEarlierCode) {
  const StreamDescription tenBit = With(kH264, &StreamDescription::depthCode, 30);
  const StreamDescription otherPixelFormat = With(kH264, &StreamDescription::pixelFormat, 1);
  DecoderPtr decoder = NewDecoder();
  EXPECT_EQ(decoder->Init(&tenBit, nullptr), 0);
  // An ASSERT because the last check would prove nothing if no code had been set here.
  ASSERT_EQ(decoder->LastErrorCode(), HostError::kTenBitUnsupported);
  EXPECT_EQ(decoder->Init(&otherPixelFormat, nullptr), 0);
  EXPECT_EQ(decoder->LastErrorCode(), HostError::kTenBitUnsupported);
  delete decoder.release();
}

// What an admitted stream gets: the log of its initialisation and its output format,
// seen through the memory estimate (1280x720 needs 120 MB for NV12 and 168 MB for P010).
struct AdmittedCase {
  const char* name;
  Machine machine;
  StreamDescription desc;
  Config config;
  std::vector<std::string> lines;
  // Tells the output format apart: 1280x720 is the largest size shown in the lowest band, 120 MB,
  // and P010 takes 1.4 times that, 168.
  int32_t requiredMB;
};

const char kOk[] = "CAMFDecoder::Init OK";
// Logged before the component's Init line, where k10BitDecoder comes after it. Both belong to
// ten-bit HEVC; ten-bit AV1 logs a line of its own and not this one.
const char kMain10[] = "CAMFDecoder::Init Use HEVC main10 decoder";
const char k10BitDecoder[] = "CAMFDecoder::Init 10bit decoder";

// clang-format off
const AdmittedCase kAdmitted[] = {
    {"H264", Machine{}, kH264, Config::kNone, {kDx11, kComponentInit, kCaps0, kOk}, 120},
    {"H264DepthCode10IsNotTenBit", Machine{}, With(kH264, &StreamDescription::depthCode, 10), Config::kNone,
     {kDx11, kComponentInit, kCaps0, kOk}, 120},
    {"HevcDepthCode10OnD3D9", OnDevice(HostDevice::kD3D9), With(kHevc, &StreamDescription::depthCode, 10),
     Config::kNone,
     {"CAMFDecoder::Init Source Is H265 and 10bit, and pix_format is 0", kDx9, kMain10, kComponentInit,
      k10BitDecoder, kCaps0, kOk},
     168},
    {"H265DepthCode30", Machine{}, With(Description(kFourccH265, 1280, 720), &StreamDescription::depthCode, 30),
     Config::kHevcMain,
     {"CAMFDecoder::Init Source Is H265 and 10bit, and pix_format is 0", kDx11, kMain10, kComponentInit,
      k10BitDecoder, kCaps0, kOk},
     168},
    {"HevcProbedTenBit", Machine{}, kHevc, Config::kHevcMain10,
     {"find 10BitHigherFormat and pCodec->pix_fmt = " + std::to_string(kHostPixelFormatYuv420p10),
      "CAMFDecoder::Init Check is 10bit", kDx11, kMain10, kComponentInit, k10BitDecoder, kCaps0, kOk},
     168},
    {"HevcProbedEightBit", Machine{}, kHevc, Config::kHevcMain,
     {"find 10BitHigherFormat and pCodec->pix_fmt = " + std::to_string(kHostPixelFormatYuv420p), kDx11,
      kComponentInit, kCaps0, kOk},
     120},
    {"Av1DepthCode2Is30", Machine{}, With(Description(kFourccAV01, 1280, 720), &StreamDescription::depthCode2, 30),
     Config::kNone, {kDx11, kComponentInit, "CAMFDecoder::Init av1 10bit decoder", kCaps0, kOk}, 168},
    {"Av1DepthCodeIsNotRead", Machine{}, With(Description(kFourccAV1, 1280, 720), &StreamDescription::depthCode, 30),
     Config::kNone, {kDx11, kComponentInit, kCaps0, kOk}, 120},
    {"Mpeg2", Machine{}, kMpeg2, Config::kOpaque, {kDx11, kComponentInit, kCaps0, kOk}, 120},
    {"NoDeviceWithAmdDisplay", OnDevice(HostDevice::kNone), kH264, Config::kNone,
     {kDx9, kComponentInit, kCaps0, kOk}, 120},
};
// clang-format on

class InitAdmittedTest : public DecoderTest, public ::testing::WithParamInterface<AdmittedCase> {};

// Takes the same path as the refusal test, but DecoderPtr destroys the instance in its usual way
// because Init succeeded. Format and depth are not asked for directly; they are read from the log
// and the estimate.
TEST_P(InitAdmittedTest, ChoosesComponentAndFormat) {
  const AdmittedCase& c = GetParam();
  UseMachine(c.machine);
  const ConfigSet config(ConfigBytes(c.config));
  DecoderPtr decoder = NewDecoder();
  ClearLog();
  // Stops the test on a refusal, since the log and the estimate describe a choice only when Init
  // returns 1.
  ASSERT_EQ(decoder->Init(&c.desc, c.config == Config::kNone ? nullptr : config.get()), 1);
  EXPECT_EQ(decoder->LastErrorCode(), 0u);
  std::vector<std::string> expected{"CAMFDecoder Init Begin \n"};
  expected.insert(expected.end(), c.lines.begin(), c.lines.end());
  EXPECT_THAT(DecoderLines(Log()), ElementsAreArray(expected));
  EXPECT_EQ(decoder->GetRequiredMemoryMB(), c.requiredMB);
}

INSTANTIATE_TEST_SUITE_P(Admitted, InitAdmittedTest, ::testing::ValuesIn(kAdmitted),
                         [](const auto& info) { return std::string(info.param.name); });

// The same Main10 configuration gives 168 MB in the HevcProbedTenBit row. With the host directory
// pointing nowhere, the probe's "find 10BitHigherFormat" line is absent and Init goes on as for
// eight bits.
TEST_F(DecoderTest, HevcWithoutHostCodecLibraryIsEightBit) {
  qdx::host::SetHostDirectory(W("/nonexistent/host"));
  const ConfigSet config(HevcMain10Config());
  DecoderPtr decoder = NewDecoder();
  ClearLog();
  ASSERT_EQ(decoder->Init(&kHevc, config.get()), 1);
  EXPECT_THAT(DecoderLines(Log()),
              ElementsAreArray({"CAMFDecoder Init Begin \n", kDx11, kComponentInit, kCaps0, kOk}));
  EXPECT_EQ(decoder->GetRequiredMemoryMB(), 120);
}

// The vendor check and the decoding use different devices here: the service counters show which
// device was asked about its adapter, the log and a decoded frame show which one carries the
// pictures.
TEST_F(DecoderTest, WithBothDevicesChecksD3D9AndDecodesOnD3D11) {
  Machine machine;
  machine.device = HostDevice::kBoth;
  UseMachine(machine);
  const qdx::host::ServiceCalls before = qdx::host::Calls();
  DecoderPtr decoder = NewReadyDecoder(kMpeg2);
  const qdx::host::ServiceCalls after = qdx::host::Calls();
  // Only the growth matters, not how many queries one Init makes; for D3D11 the counter must not
  // move at all.
  EXPECT_GT(after.d3d9DeviceInfo, before.d3d9DeviceInfo);
  EXPECT_EQ(after.d3d11DeviceInfo, before.d3d11DeviceInfo);
  EXPECT_EQ(CountOf(Log(), kDx11), 1u);

  // Decodes one real picture, because the log line alone would not show what kind of surface the
  // host receives.
  Packet packet(PayloadFor(0), 0);
  ASSERT_EQ(decoder->PutData(packet.get()), 0);
  const std::vector<Frame> frames = CollectFrames(decoder.get(), 1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].record.kind, kFrameKindD3D11Texture);
}

// Changes the host's records after Init. An estimate taken from the changed description,
// 3840x2160, would be 1080 MB; 120 shows that the values given at Init still count.
TEST_F(DecoderTest, HostRecordsAreCopied) {
  StreamDescription desc = kMpeg2;
  ConfigSet config(ConfigBytes(Config::kOpaque));
  DecoderPtr decoder = NewReadyDecoder(desc, config.get());
  desc.width = 3840;
  desc.height = 2160;
  config.Set(0, {});
  EXPECT_EQ(decoder->GetRequiredMemoryMB(), 120);
}

}  // namespace
}  // namespace decoder_test
