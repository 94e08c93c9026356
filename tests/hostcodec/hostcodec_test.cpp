// libvantadec.dll as the plug-in's 10-bit probe uses it: find the HEVC decoder (173), allocate
// a context, write extradata at byte 88 and its size at byte 96, open, read pix_fmt at byte 136,
// close. The configurations are made here with libx265, at each pixel format under test.
#include <dlfcn.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include "host_pixel_format.h"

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

// The library's exports, looked up by name as the plug-in does.
class VantadecLibrary {
 public:
  VantadecLibrary() : handle_(dlopen(QDX_VANTADEC_PATH, RTLD_NOW | RTLD_LOCAL)) {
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
  int openResult;
  int pixFmt;
};

// One probe, step by step as the plug-in makes it.
ProbeResult Probe(const VantadecLibrary& lib, const std::vector<uint8_t>& extradata, int32_t declaredSize) {
  const void* decoder = lib.findDecoder(kHevcCodecId);
  EXPECT_NE(decoder, nullptr);
  auto* context = static_cast<uint8_t*>(lib.allocContext(decoder));
  EXPECT_NE(context, nullptr);
  if (!decoder || !context) return {-1, -1};
  auto* copy = static_cast<uint8_t*>(lib.malloc(extradata.size() + 64));
  if (!extradata.empty()) std::memcpy(copy, extradata.data(), extradata.size());
  std::memcpy(context + kExtradataOffset, &copy, sizeof copy);
  std::memcpy(context + kExtradataSizeOffset, &declaredSize, sizeof declaredSize);
  ProbeResult result{lib.open(context, decoder, nullptr), -1};
  std::memcpy(&result.pixFmt, context + kPixFmtOffset, sizeof result.pixFmt);
  lib.close(context);
  return result;
}

// The parameter sets that libx265 writes for a small picture in `format`.
std::vector<uint8_t> HevcConfiguration(AVPixelFormat format) {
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
  return configuration;
}

class HostCodecTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(lib_.loaded()) << dlerror(); }
  VantadecLibrary lib_;
};

struct DepthCase {
  AVPixelFormat format;
  bool highBitDepth;
};

class HostCodecDepthTest : public HostCodecTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(HostCodecDepthTest, ReportsHighBitDepthExactlyForDeeperThanEightBits) {
  const std::vector<uint8_t> configuration = HevcConfiguration(GetParam().format);
  ASSERT_FALSE(configuration.empty()) << "libx265 made no configuration";
  const ProbeResult result = Probe(lib_, configuration, int32_t(configuration.size()));
  ASSERT_EQ(result.openResult, 0);
  EXPECT_EQ(kHighBitDepthCodes.count(result.pixFmt) == 1, GetParam().highBitDepth) << result.pixFmt;
  EXPECT_EQ(result.pixFmt, vantadec::HostPixelFormat(GetParam().format));
}

INSTANTIATE_TEST_SUITE_P(Formats, HostCodecDepthTest,
                         ::testing::Values(DepthCase{AV_PIX_FMT_YUV420P, false}, DepthCase{AV_PIX_FMT_YUV422P, false},
                                           DepthCase{AV_PIX_FMT_YUV444P, false}, DepthCase{AV_PIX_FMT_GRAY8, false},
                                           DepthCase{AV_PIX_FMT_YUV420P10LE, true},
                                           DepthCase{AV_PIX_FMT_YUV422P10LE, true},
                                           DepthCase{AV_PIX_FMT_YUV444P10LE, true},
                                           DepthCase{AV_PIX_FMT_YUV420P12LE, true}),
                         [](const ::testing::TestParamInfo<DepthCase>& info) {
                           return std::string(av_get_pix_fmt_name(info.param.format));
                         });

// Configurations that tell nothing, or that the caller got wrong, never claim high bit depth.
TEST_F(HostCodecTest, UnusableConfigurationsAreNotHighBitDepth) {
  EXPECT_EQ(Probe(lib_, {}, 0).pixFmt, AV_PIX_FMT_NONE);
  const ProbeResult garbage = Probe(lib_, std::vector<uint8_t>(200, 0xA5), 200);
  EXPECT_EQ(kHighBitDepthCodes.count(garbage.pixFmt), 0u) << garbage.pixFmt;
  const ProbeResult negative = Probe(lib_, HevcConfiguration(AV_PIX_FMT_YUV420P10LE), -5);
  EXPECT_LT(negative.openResult, 0);
  EXPECT_EQ(negative.pixFmt, AV_PIX_FMT_NONE);
}

TEST_F(HostCodecTest, FindsOnlyKnownDecoders) {
  EXPECT_NE(lib_.findDecoder(kHevcCodecId), nullptr);
  EXPECT_EQ(lib_.findDecoder(0x7FFFFF), nullptr);
  EXPECT_EQ(lib_.close(nullptr), 0);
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

}  // namespace
