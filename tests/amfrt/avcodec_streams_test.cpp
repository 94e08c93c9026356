// The libavcodec backend against FFmpeg: every picture that QueryOutput gives, read back
// from its Direct3D surface, has the MD5 that `ffmpeg -f framemd5` gives for the same
// frame, in the same order, with the same count.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime_fixture.h"
#include "stream_sources.h"
#include "surface_reader.h"

namespace amfrt_test {
namespace {

struct StreamCase {
  std::string name;
  std::string path;
  std::string reference;  // framemd5 file
  const WCHAR* component;
  amf::AMF_SURFACE_FORMAT format;
  Device device;
  int width = 0;  // from the H.264 index; other streams tell their size themselves
  int height = 0;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name << " on " << DeviceName(c.device); }

std::string TestName(const ::testing::TestParamInfo<StreamCase>& info) {
  std::string name = info.param.name.empty() ? "none" : info.param.name + "_" + DeviceName(info.param.device);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Shared streams whose shipped reference was made with ffmpeg scaling every picture to the
// size of the first; tests/streams makes an unscaled one.
bool HasScaledReference(const std::string& name) { return name == "Error_I_P.264"; }

// Every stream of the H.264 index, on Direct3D 11 and 9 in turn.
std::vector<StreamCase> SharedH264Cases() {
  std::vector<StreamCase> cases;
  std::string folder = SharedH264Folder();
  std::ifstream index(folder + "/index.tsv");
  std::string line;
  std::getline(index, line);  // the heading
  while (std::getline(index, line)) {
    std::istringstream fields(line);
    StreamCase c;
    std::string width, height;
    std::getline(fields, c.name, '\t');
    std::getline(fields, width, '\t');
    std::getline(fields, height, '\t');
    c.path = folder + "/" + c.name;
    c.reference = HasScaledReference(c.name) ? GeneratedStreamsFolder() + "/" + c.name + ".framemd5"
                                             : folder + "/ref/" + c.name + ".framemd5";
    c.component = u"AMFVideoDecoderUVD_H264_AVC";
    c.format = amf::AMF_SURFACE_NV12;
    c.device = cases.size() % 2 ? Device::Dx9 : Device::Dx11;
    // A stream that FFmpeg decodes nothing from has no size; any will do.
    c.width = width == "-" ? 176 : std::stoi(width);
    c.height = height == "-" ? 144 : std::stoi(height);
    cases.push_back(c);
  }
  if (cases.empty()) cases.push_back(StreamCase{});
  return cases;
}

// The streams of tests/streams/make_streams.sh, on both devices.
std::vector<StreamCase> GeneratedCases() {
  struct Stream {
    const char* name;
    const WCHAR* component;
    amf::AMF_SURFACE_FORMAT format;
  };
  const Stream streams[] = {
      {"hevc_main.hevc", u"AMFVideoDecoderHW_H265_HEVC", amf::AMF_SURFACE_NV12},
      {"hevc_main10.hevc", u"AMFVideoDecoderHW_H265_MAIN10", amf::AMF_SURFACE_P010},
      {"hevc_size_change.hevc", u"AMFVideoDecoderHW_H265_HEVC", amf::AMF_SURFACE_NV12},
      {"mpeg2_bframes.m2v", u"AMFVideoDecoderUVD_MPEG2", amf::AMF_SURFACE_NV12},
      {"av1_8bit.ivf", u"AMFVideoDecoderHW_AV1", amf::AMF_SURFACE_NV12},
      {"av1_10bit.ivf", u"AMFVideoDecoderHW_AV1", amf::AMF_SURFACE_P010},
      {"h264_bframes.h264", u"AMFVideoDecoderUVD_H264_AVC", amf::AMF_SURFACE_NV12},
  };
  std::vector<StreamCase> cases;
  for (Device device : {Device::Dx11, Device::Dx9}) {
    for (const Stream& s : streams) {
      std::string path = GeneratedStreamsFolder() + "/" + s.name;
      cases.push_back(StreamCase{s.name, path, path + ".framemd5", s.component, s.format, device});
    }
  }
  return cases;
}

bool IsH264File(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  return extension == ".264" || extension == ".h264" || extension == ".jsv";
}

class AvcodecStreamTest : public RuntimeTest, public ::testing::WithParamInterface<StreamCase> {
 protected:
  void ReleaseAll() override {
    component_.Reset();
    context_.Reset();
    RuntimeTest::ReleaseAll();
  }

  void ExpectFfmpegsFrames(const StreamCase& c) {
    ASSERT_TRUE(std::filesystem::exists(c.path)) << c.path << " is missing: run the generate_streams test";
    std::vector<ReferenceFrame> reference = ReadFrameMd5(c.reference);
    // H.264 carries its parameter sets in its access units; other streams get the
    // configuration that the container holds, as a host passes it.
    bool h264 = IsH264File(c.path);
    StreamInfo info;
    if (c.width) {
      info.width = c.width;
      info.height = c.height;
    } else {
      info = ProbeStream(c.path);
    }
    std::vector<uint8_t> extraData = h264 ? std::vector<uint8_t>() : info.extraData;
    std::vector<Packet> packets = h264 ? H264AccessUnits(c.path) : DemuxedPackets(c.path);
    ASSERT_FALSE(packets.empty());

    context_ = NewContext(c.device);
    component_ = NewComponent(context_.Get(), c.component);
    ASSERT_TRUE(component_);
    ASSERT_EQ(component_->SetProperty(u"TimestampMode", amf::VariantInt64(amf::AMF_TS_DECODE)), amf::AMF_OK);
    if (!extraData.empty()) {
      auto buffer = NewBuffer(context_.Get(), extraData);
      ASSERT_EQ(component_->SetProperty(u"ExtraData", amf::VariantInterface(buffer.Get())), amf::AMF_OK);
    }
    ASSERT_EQ(component_->Init(c.format, info.width, info.height), amf::AMF_OK);

    std::vector<ReferenceFrame> decoded;
    auto sink = [&](amf::AMFSurface* surface) {
      EXPECT_EQ(surface->GetMemoryType(), MemoryTypeOf(c.device));
      qdxplay::Picture picture = ReadSurface(surface);
      decoded.push_back(ReferenceFrame{picture.bytes.size(), Md5Hex(picture.bytes)});
    };
    ASSERT_TRUE(DecodeAll(context_.Get(), component_.Get(), packets, sink));

    EXPECT_EQ(decoded.size(), reference.size()) << "frame count";
    int mismatches = 0;
    for (size_t i = 0; i < std::min(decoded.size(), reference.size()) && mismatches < 5; ++i) {
      bool same = decoded[i].md5 == reference[i].md5 && decoded[i].size == reference[i].size;
      EXPECT_TRUE(same) << "frame " << i << ": " << decoded[i].size << " bytes " << decoded[i].md5
                        << ", FFmpeg's " << reference[i].size << " bytes " << reference[i].md5;
      mismatches += !same;
    }
  }

  AMFPtr<amf::AMFContext> context_;
  AMFPtr<amf::AMFComponent> component_;
};

class SharedH264StreamTest : public AvcodecStreamTest {};

TEST_P(SharedH264StreamTest, EveryPictureHasFfmpegsMd5) {
  if (GetParam().name.empty()) GTEST_SKIP() << "no shared streams beside the repository";
  ExpectFfmpegsFrames(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Streams, SharedH264StreamTest, ::testing::ValuesIn(SharedH264Cases()), TestName);

class GeneratedStreamTest : public AvcodecStreamTest {};

TEST_P(GeneratedStreamTest, EveryPictureHasFfmpegsMd5) { ExpectFfmpegsFrames(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Streams, GeneratedStreamTest, ::testing::ValuesIn(GeneratedCases()), TestName);

}  // namespace
}  // namespace amfrt_test
