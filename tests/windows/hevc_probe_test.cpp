// The 10-bit probe of H.265 configurations through the host's codec library: the plug-in
// finds libvantadec.dll in the directory that the host's service library names (here, beside
// it), opens an HEVC decoder of it on the configuration, and reads the pixel format back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "amfrt_runtime.h"
#include "hevc_parameter_sets.h"
#include "platform/host_errors.h"
#include "plugin_fixture.h"
#include "stream_input.h"

namespace qdx::wintest {
namespace {

// One row of the table below: the stream and device to offer, and what the plug-in must do with
// them. The two log lists are matched as substrings through FindLine, so an entry may be just the
// start of a line.
struct ProbeCase {
  const char* name;
  SharedDevice device;
  // Both kFourccHEVC and kFourccH265 occur in the table, so that the probe is seen to run for
  // either stream type.
  uint32_t fourcc;
  // With 0 the depth is left for the probe to find; with 10 the description states it and no probe
  // is expected.
  uint32_t depthCode;
  // A function and not the bytes, so the table holds just an address and the parameter sets are
  // fetched when the test runs.
  const std::vector<uint8_t>& (*configuration)();
  bool admitted;
  std::vector<std::string> logged;     // lines that must be in the log
  std::vector<std::string> notLogged;  // and lines that must not
};

class HevcProbe : public PluginFixture, public ::testing::WithParamInterface<ProbeCase> {};

// Judges a case twice: by whether Create returns a decoder, and by the log, which shows the path
// that led there. The second check matters because two paths can end in the same main10 decoder.
TEST_P(HevcProbe, DecidesTheBitDepthAndTheDevicesItNeeds) {
  const ProbeCase& probe = GetParam();
  const AmfrtRuntime* runtime = AmfrtRuntime::Load();
  // Ends the test here, since the next lines call through the pointer.
  ASSERT_NE(runtime, nullptr) << "amfrt64.dll or its control functions are missing";
  runtime->reset();
  ASSERT_EQ(runtime->setBackend(AMFRT_BACKEND_MODEL), 0);
  // Also clears the host's log, so the lines read below come from this test's Create alone. It has
  // to stay ahead of Create.
  ShareDevice(probe.device);

  const auto desc = DescribeStream(probe.fourcc, 64, 64, 0, probe.depthCode);
  const CodecConfigSet config = ConfigurationInSlot0(probe.configuration());
  const Creation creation = Create(*desc, &config);
  // EXPECT and not ASSERT: after a wrong outcome the log checks below still run and show how far
  // the plug-in got.
  EXPECT_EQ(creation.decoder != nullptr, probe.admitted);
  if (!probe.admitted) {
    EXPECT_EQ(creation.errorOut, HostError::kTenBitUnsupported);
  }

  // FindLine answers with log.size() when nothing matches. In a log of 12 lines, a match in the
  // fourth gives 3, which is less than 12, and a missing line gives exactly 12; the two loops test
  // for these two results.
  const std::vector<std::string> log = Log();
  for (const std::string& line : probe.logged)
    EXPECT_LT(FindLine(log, line), log.size()) << "missing: " << line;
  for (const std::string& line : probe.notLogged)
    EXPECT_EQ(FindLine(log, line), log.size()) << "logged: " << line;
}

const std::string kProbedMain10 = "find 10BitHigherFormat and pCodec->pix_fmt = 64";  // yuv420p10le
const std::string kProbedMain = "find 10BitHigherFormat and pCodec->pix_fmt = 0";     // yuv420p
// The common start of the two lines above. In a notLogged list it rules out a probe whatever pixel
// format it would have read.
const std::string kProbed = "find 10BitHigherFormat";
const std::string kProbeFound10Bit = "CAMFDecoder::Init Check is 10bit";
const std::string kMain10Decoder = "CAMFDecoder::Init Use HEVC main10 decoder";
const std::string kNoTenBitOnD3D9 = "CAMFDecoder::Init 10bit cannot use dx9";
const std::string kDepthCodeSaysTenBit = "CAMFDecoder::Init Source Is H265 and 10bit, and pix_format is 0";

// The first three cases leave the depth code at 0, so the configuration decides: Main 10 is
// admitted on D3D11 and refused on D3D9, and Main passes without the main10 decoder. The last
// passes the 8-bit Main sets with depth code 10, so the main10 decoder it expects can come only
// from the code, and D3D9 is then no reason to refuse.
INSTANTIATE_TEST_SUITE_P(Configurations, HevcProbe,
                         ::testing::Values(ProbeCase{"Main10_on_D3D11",
                                                     SharedDevice::D3D11,
                                                     kFourccHEVC,
                                                     0,
                                                     HevcMain10ParameterSets,
                                                     true,
                                                     {kProbedMain10, kProbeFound10Bit, kMain10Decoder,
                                                      "CAMFDecoder::Init 10bit decoder"},
                                                     {kNoTenBitOnD3D9}},
                                           ProbeCase{"Main_on_D3D11",
                                                     SharedDevice::D3D11,
                                                     kFourccH265,
                                                     0,
                                                     HevcMainParameterSets,
                                                     true,
                                                     {kProbedMain},
                                                     {kProbeFound10Bit, kMain10Decoder}},
                                           ProbeCase{"Main10_on_D3D9_is_refused",
                                                     SharedDevice::D3D9,
                                                     kFourccHEVC,
                                                     0,
                                                     HevcMain10ParameterSets,
                                                     false,
                                                     {kProbedMain10, kProbeFound10Bit, kNoTenBitOnD3D9},
                                                     {kMain10Decoder}},
                                           ProbeCase{"DepthCode10_on_D3D9_needs_no_probe",
                                                     SharedDevice::D3D9,
                                                     kFourccHEVC,
                                                     10,
                                                     HevcMainParameterSets,
                                                     true,
                                                     {kDepthCodeSaysTenBit, kMain10Decoder},
                                                     {kProbed}}),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) {
                           // GoogleTest accepts just ASCII letters, digits and underscores in
                           // these names, and they must differ within the suite.
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace qdx::wintest
