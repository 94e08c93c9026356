// libvantadec.dll as the plug-in's 10-bit probe uses it: find the HEVC decoder (173), allocate
// a context, write extradata at byte 88 and its size at byte 96, open, read pix_fmt at byte 136,
// close. Both builds of the library are probed with the same configurations, made here with
// libx265 at each pixel format under test, in start-code and hvcC form, sound and damaged:
// the one that reads the parameter sets itself must answer as the one that asks libavcodec.
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include "host_pixel_format.h"
#include "sample_format_codes.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The plug-in's high-bit-depth set, in the host build's numbering.
const std::set<int> kHighBitDepthCodes = {
    47,  48,  49,  50,  51,  52,  63,  64,  65,  66,  69,  70,  76,  77,  78,  79,  88,  89,  90,  91,
    92,  93,  94,  95,  96,  97,  98,  99,  114, 115, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133,
    134, 135, 136, 137, 138, 139, 154, 155, 156, 157, 163, 164, 165, 166, 187, 188, 189, 190};

constexpr int kHevcCodecId = 173;
constexpr size_t kExtradataOffset = 88;
constexpr size_t kExtradataSizeOffset = 96;
constexpr size_t kPixFmtOffset = 136;

// A library's exports, looked up by name as the plug-in does.
class VantadecLibrary {
 public:
  explicit VantadecLibrary(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) return;
    Bind("avcodec_find_decoder", findDecoder);
    Bind("avcodec_alloc_context3", allocContext);
    Bind("avcodec_open2", open);
    Bind("avcodec_close", close);
    Bind("av_malloc", malloc);
  }
  ~VantadecLibrary() {
    if (handle_) dlclose(handle_);
  }
  VantadecLibrary(const VantadecLibrary&) = delete;
  VantadecLibrary& operator=(const VantadecLibrary&) = delete;
  bool loaded() const { return findDecoder && allocContext && open && close && malloc; }

  const void* (*findDecoder)(int) = nullptr;
  void* (*allocContext)(const void*) = nullptr;
  int (*open)(void*, const void*, void**) = nullptr;
  int (*close)(void*) = nullptr;
  void* (*malloc)(size_t) = nullptr;

 private:
  template <class Fn>
  void Bind(const char* name, Fn& target) {
    target = reinterpret_cast<Fn>(dlsym(handle_, name));
  }
  void* handle_;
};

struct ProbeResult {
  bool opened;
  int pixFmt;
};

// One probe, step by step as the plug-in makes it.
ProbeResult Probe(const VantadecLibrary& lib, const std::vector<uint8_t>& extradata, int32_t declaredSize) {
  const void* decoder = lib.findDecoder(kHevcCodecId);
  EXPECT_NE(decoder, nullptr);
  auto* context = static_cast<uint8_t*>(lib.allocContext(decoder));
  EXPECT_NE(context, nullptr);
  if (!decoder || !context) return {false, -1};
  auto* copy = static_cast<uint8_t*>(lib.malloc(extradata.size() + 64));
  std::memset(copy, 0, extradata.size() + 64);
  if (!extradata.empty()) std::memcpy(copy, extradata.data(), extradata.size());
  std::memcpy(context + kExtradataOffset, &copy, sizeof copy);
  std::memcpy(context + kExtradataSizeOffset, &declaredSize, sizeof declaredSize);
  ProbeResult result{lib.open(context, decoder, nullptr) == 0, -1};
  std::memcpy(&result.pixFmt, context + kPixFmtOffset, sizeof result.pixFmt);
  lib.close(context);
  return result;
}

using NalUnits = std::vector<std::vector<uint8_t>>;

// The NAL units of start-code form, each without its start code.
NalUnits SplitStartCodes(const std::vector<uint8_t>& bytes) {
  NalUnits units;
  size_t i = 0;
  while (i + 3 <= bytes.size()) {
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1) {
      units.emplace_back();
      i += 3;
      continue;
    }
    if (!units.empty()) units.back().push_back(bytes[i]);
    ++i;
  }
  for (; i < bytes.size(); ++i) {
    if (!units.empty()) units.back().push_back(bytes[i]);
  }
  for (std::vector<uint8_t>& unit : units) {
    while (!unit.empty() && unit.back() == 0) unit.pop_back();  // the next 4-byte start code's zero
  }
  return units;
}

std::vector<uint8_t> StartCodeForm(const NalUnits& units) {
  std::vector<uint8_t> bytes;
  for (const std::vector<uint8_t>& unit : units) {
    bytes.insert(bytes.end(), {0, 0, 0, 1});
    bytes.insert(bytes.end(), unit.begin(), unit.end());
  }
  return bytes;
}

// An hvcC record: configuration version 1, 4-byte lengths, one array per unit.
std::vector<uint8_t> HvccForm(const NalUnits& units) {
  std::vector<uint8_t> bytes(23, 0);
  bytes[0] = 1;
  bytes[21] = 0x03;
  bytes[22] = uint8_t(units.size());
  for (const std::vector<uint8_t>& unit : units) {
    bytes.push_back(uint8_t(0x80 | ((unit[0] >> 1) & 0x3F)));
    bytes.insert(bytes.end(), {0, 1, uint8_t(unit.size() >> 8), uint8_t(unit.size())});
    bytes.insert(bytes.end(), unit.begin(), unit.end());
  }
  return bytes;
}

unsigned NalType(const std::vector<uint8_t>& unit) { return (unit[0] >> 1) & 0x3F; }
constexpr unsigned kVps = 32, kSps = 33;

// The parameter sets that libx265 writes for a small picture in `format`, as NAL units.
NalUnits HevcParameterSets(AVPixelFormat format) {
#if defined(__SANITIZE_ADDRESS__)
  // libx265 keeps some allocations of every encoder it opens for the life of the process.
  __lsan::ScopedDisabler x265KeepsAllocations;
#endif
  const AVCodec* encoder = avcodec_find_encoder_by_name("libx265");
  if (!encoder) return {};
  AVCodecContext* context = avcodec_alloc_context3(encoder);
  context->width = 64;
  context->height = 64;
  context->pix_fmt = format;
  context->time_base = {1, 25};
  context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(context->priv_data, "x265-params", "log-level=none:pools=none:frame-threads=1", 0);
  std::vector<uint8_t> configuration;
  if (avcodec_open2(context, encoder, nullptr) == 0)
    configuration.assign(context->extradata, context->extradata + context->extradata_size);
  avcodec_free_context(&context);
  return SplitStartCodes(configuration);
}

const VantadecLibrary& Forwarding() {
  static VantadecLibrary library(QDX_VANTADEC_PATH);
  return library;
}
const VantadecLibrary& ParameterSets() {
  static VantadecLibrary library(QDX_VANTADEC_PARAMETER_SETS_PATH);
  return library;
}

class HostCodecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Forwarding().loaded()) << QDX_VANTADEC_PATH;
    ASSERT_TRUE(ParameterSets().loaded()) << QDX_VANTADEC_PARAMETER_SETS_PATH;
  }
  // Both libraries' answers, which must be the same.
  static ProbeResult ProbeBoth(const std::vector<uint8_t>& configuration, int32_t declaredSize) {
    const ProbeResult forwarded = Probe(Forwarding(), configuration, declaredSize);
    const ProbeResult read = Probe(ParameterSets(), configuration, declaredSize);
    EXPECT_EQ(read.opened, forwarded.opened) << "whether the decoder opens";
    EXPECT_EQ(read.pixFmt, forwarded.pixFmt) << "the pixel format";
    return forwarded;
  }
  static ProbeResult ProbeBoth(const std::vector<uint8_t>& configuration) {
    return ProbeBoth(configuration, int32_t(configuration.size()));
  }
};

enum class Form { kStartCodes, kHvcc };

class SoundConfigurations : public HostCodecTest,
                            public ::testing::WithParamInterface<std::tuple<AVPixelFormat, Form>> {};

TEST_P(SoundConfigurations, BothLibrariesReportTheFormatInTheHostsNumbering) {
  const auto [format, form] = GetParam();
  const NalUnits units = HevcParameterSets(format);
  ASSERT_FALSE(units.empty()) << "libx265 made no configuration";
  const ProbeResult result = ProbeBoth(form == Form::kHvcc ? HvccForm(units) : StartCodeForm(units));
  ASSERT_TRUE(result.opened);
  EXPECT_EQ(result.pixFmt, vantadec::HostPixelFormat(format));
  // The set names the deep colour formats; deep monochrome ones have codes outside it.
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  const bool deepColour = descriptor->comp[0].depth > 8 && descriptor->nb_components > 1;
  EXPECT_EQ(kHighBitDepthCodes.count(result.pixFmt) == 1, deepColour) << result.pixFmt;
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundConfigurations,
                         ::testing::Combine(::testing::Values(AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P,
                                                              AV_PIX_FMT_YUV444P, AV_PIX_FMT_GRAY8,
                                                              AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_YUV422P10LE,
                                                              AV_PIX_FMT_YUV444P10LE, AV_PIX_FMT_GRAY10LE,
                                                              AV_PIX_FMT_YUV420P12LE, AV_PIX_FMT_GRAY12LE),
                                            ::testing::Values(Form::kStartCodes, Form::kHvcc)),
                         [](const ::testing::TestParamInfo<std::tuple<AVPixelFormat, Form>>& info) {
                           return std::string(av_get_pix_fmt_name(std::get<0>(info.param))) +
                                  (std::get<1>(info.param) == Form::kHvcc ? "_hvcC" : "_start_codes");
                         });

// Damage done to a Main 10 configuration's units; the record is made from the result.
struct DamageCase {
  const char* name;
  void (*damage)(NalUnits& units);
  Form form;
};

void DropVideoParameterSet(NalUnits& units) {
  units.erase(std::remove_if(units.begin(), units.end(), [](auto& unit) { return NalType(unit) == kVps; }),
              units.end());
}
std::vector<uint8_t>& FindUnit(NalUnits& units, unsigned type) {
  return *std::find_if(units.begin(), units.end(), [type](auto& unit) { return NalType(unit) == type; });
}
void CutSpsInItsProfile(NalUnits& units) { FindUnit(units, kSps).resize(10); }
void CutSpsToItsHeader(NalUnits& units) { FindUnit(units, kSps).resize(2); }
void SetSpsForbiddenBit(NalUnits& units) { FindUnit(units, kSps)[0] |= 0x80; }
void PutSpsOnLayerOne(NalUnits& units) { FindUnit(units, kSps)[1] |= 0x08; }
void BreakVpsReservedBits(NalUnits& units) { FindUnit(units, kVps)[4] = 0x7F; }
void PutSpsFirst(NalUnits& units) {
  std::stable_partition(units.begin(), units.end(), [](auto& unit) { return NalType(unit) == kSps; });
}
// A second SPS of the same id, from an 8-bit configuration, replaces the first.
void RepeatSpsAtEightBits(NalUnits& units) {
  NalUnits eightBit = HevcParameterSets(AV_PIX_FMT_YUV420P);
  units.push_back(FindUnit(eightBit, kSps));
}

class DamagedConfigurations : public HostCodecTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedConfigurations, BothLibrariesAnswerAlike) {
  NalUnits units = HevcParameterSets(AV_PIX_FMT_YUV420P10LE);
  ASSERT_FALSE(units.empty()) << "libx265 made no configuration";
  GetParam().damage(units);
  ProbeBoth(GetParam().form == Form::kHvcc ? HvccForm(units) : StartCodeForm(units));
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedConfigurations,
    ::testing::Values(DamageCase{"NoVps_start_codes", DropVideoParameterSet, Form::kStartCodes},
                      DamageCase{"NoVps_hvcC", DropVideoParameterSet, Form::kHvcc},
                      DamageCase{"SpsCutInProfile_start_codes", CutSpsInItsProfile, Form::kStartCodes},
                      DamageCase{"SpsCutInProfile_hvcC", CutSpsInItsProfile, Form::kHvcc},
                      DamageCase{"SpsHeaderOnly_hvcC", CutSpsToItsHeader, Form::kHvcc},
                      DamageCase{"SpsForbiddenBit_start_codes", SetSpsForbiddenBit, Form::kStartCodes},
                      DamageCase{"SpsOnLayerOne_hvcC", PutSpsOnLayerOne, Form::kHvcc},
                      DamageCase{"VpsReservedBits_start_codes", BreakVpsReservedBits, Form::kStartCodes},
                      DamageCase{"SpsBeforeVps_hvcC", PutSpsFirst, Form::kHvcc},
                      DamageCase{"SpsRepeatedAtEightBits_start_codes", RepeatSpsAtEightBits,
                                 Form::kStartCodes},
                      DamageCase{"SpsRepeatedAtEightBits_hvcC", RepeatSpsAtEightBits, Form::kHvcc}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// Records that tell nothing, or that the caller got wrong, never claim high bit depth, and
// both libraries refuse or accept them alike.
TEST_F(HostCodecTest, UnusableRecordsAreNotHighBitDepth) {
  const NalUnits main10 = HevcParameterSets(AV_PIX_FMT_YUV420P10LE);
  ASSERT_FALSE(main10.empty()) << "libx265 made no configuration";
  std::vector<uint8_t> hvccPastItsEnd = HvccForm(main10);
  hvccPastItsEnd.resize(hvccPastItsEnd.size() - 4);
  std::vector<uint8_t> hvccArraysMissing(23, 0);
  hvccArraysMissing[0] = 1;
  hvccArraysMissing[22] = 3;
  const std::vector<std::vector<uint8_t>> records = {
      {}, std::vector<uint8_t>(200, 0xA5), {0, 0, 1, 0, 0, 1}, {0, 0, 1}, hvccPastItsEnd, hvccArraysMissing};
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(kHighBitDepthCodes.count(ProbeBoth(records[i]).pixFmt), 0u);
  }
  EXPECT_EQ(ProbeBoth({}).pixFmt, AV_PIX_FMT_NONE);
  EXPECT_FALSE(ProbeBoth(hvccPastItsEnd).opened);

  const ProbeResult negative = ProbeBoth(StartCodeForm(main10), -5);
  EXPECT_FALSE(negative.opened);
  EXPECT_EQ(negative.pixFmt, AV_PIX_FMT_NONE);
}

TEST_F(HostCodecTest, FindsOnlyTheHevcDecoder) {
  for (const VantadecLibrary* lib : {&Forwarding(), &ParameterSets()}) {
    EXPECT_NE(lib->findDecoder(kHevcCodecId), nullptr);
    EXPECT_EQ(lib->findDecoder(0x7FFFFF), nullptr);
    EXPECT_EQ(lib->close(nullptr), 0);
  }
}

// The numbering rule behind the stand-in: each code of the set, less two, is a Debian format
// deeper than 8 bits; and formats below yuv420p16le keep their codes.
TEST(HostPixelFormat, SetIsDebiansDeepFormatsShiftedByTwo) {
  for (int code : kHighBitDepthCodes) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(code - 2));
    ASSERT_NE(descriptor, nullptr) << code;
    EXPECT_GE(descriptor->comp[0].depth, 10) << code << " " << descriptor->name;
  }
  EXPECT_EQ(vantadec::HostPixelFormat(AV_PIX_FMT_YUV420P10LE), 64);
  EXPECT_EQ(vantadec::HostPixelFormat(AV_PIX_FMT_YUV420P), AV_PIX_FMT_YUV420P);
  EXPECT_EQ(vantadec::HostPixelFormat(AV_PIX_FMT_NONE), AV_PIX_FMT_NONE);
}

// The FFmpeg-free build's own table of codes, against libavcodec's formats of those names.
TEST(HostPixelFormat, ParameterSetBuildNamesEveryDecodableFormatAsLibavcodecDoes) {
  const char* const layouts[] = {"gray", "yuv420p", "yuv422p", "yuv444p"};
  for (unsigned depth : {8u, 9u, 10u, 12u}) {
    for (unsigned chroma = 0; chroma < 4; ++chroma) {
      const std::string name = layouts[chroma] + (depth == 8 ? std::string() : std::to_string(depth) + "le");
      const AVPixelFormat format = av_get_pix_fmt(name.c_str());
      ASSERT_NE(format, AV_PIX_FMT_NONE) << name;
      EXPECT_EQ(vantadec::HostPixelFormatCode({chroma, depth}), vantadec::HostPixelFormat(format)) << name;
    }
  }
  EXPECT_EQ(vantadec::HostPixelFormatCode({1, 11}), -1);
}

}  // namespace
