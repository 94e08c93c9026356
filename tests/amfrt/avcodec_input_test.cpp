// What the libavcodec backend must take as a hardware decoder does: an avcC "ExtraData"
// with Annex B access units, and undecodable input, which is dropped without stopping the
// decoder.
#include <random>

#include "runtime_fixture.h"
#include "stream_sources.h"
#include "surface_reader.h"

namespace amfrt_test {
namespace {

using Bytes = std::vector<uint8_t>;

// NAL units of an Annex B access unit, without their start codes.
std::vector<Bytes> NalUnits(const Bytes& unit) {
  // Cuts at every 00 00 01: the bytes 00 00 00 01 67 64 00 00 01 68 give {67 64} and {68}. A unit
  // without a start code gives an empty list.
  std::vector<Bytes> nals;
  size_t i = 0, start = std::string::npos;
  // Ends the NAL unit that began at `start`. Trailing zeros go first, because the leading zero of
  // a four-byte start code would otherwise stay on the unit before it. While `start` is npos no
  // unit is open, and the loop stops at once.
  auto close = [&](size_t end) {
    while (end > start && unit[end - 1] == 0) --end;
    // Dropping empty units is what lets NalType read nal[0] without a check.
    if (start != std::string::npos && end > start)
      nals.emplace_back(unit.begin() + start, unit.begin() + end);
  };
  // Written as i + 2 because size() - 2 would wrap around for a unit of fewer than two bytes.
  while (i + 2 < unit.size()) {
    if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1) {
      close(i);
      start = i += 3;
    } else {
      ++i;
    }
  }
  close(unit.size());
  return nals;
}

// 0x67 gives 7, an SPS, and 0x68 gives 8, a PPS. The NAL unit must not be empty.
int NalType(const Bytes& nal) { return nal[0] & 0x1F; }

// The AVC decoder configuration record for one SPS and one PPS.
Bytes AvcC(const Bytes& sps, const Bytes& pps) {
  // Bytes 1 to 3 repeat the profile, compatibility flags and level of the SPS, which must
  // therefore have at least four bytes. The low bits of 0xFF mean four-byte NAL lengths, those of
  // 0xE1 one SPS. Its length follows high byte first, so 25 bytes are 00 19.
  Bytes record = {1, sps[1], sps[2], sps[3], 0xFF, 0xE1, uint8_t(sps.size() >> 8), uint8_t(sps.size())};
  record.insert(record.end(), sps.begin(), sps.end());
  record.insert(record.end(), {1, uint8_t(pps.size() >> 8), uint8_t(pps.size())});
  record.insert(record.end(), pps.begin(), pps.end());
  return record;
}

class AvcodecInputTest : public RuntimeTest {
 protected:
  // The component goes before the context it was made from, and both before the base class
  // releases its own.
  void ReleaseAll() override {
    component_.Reset();
    context_.Reset();
    RuntimeTest::ReleaseAll();
  }

  void Start(const WCHAR* id, const Bytes& extraData, int width = 176, int height = 144) {
    context_ = NewContext(Device::Dx11);
    component_ = NewComponent(context_.Get(), id);
    ASSERT_TRUE(component_);
    // Empty `extraData` leaves the property unset altogether, instead of setting an empty buffer.
    if (!extraData.empty()) {
      auto buffer = NewBuffer(context_.Get(), extraData);
      ASSERT_EQ(component_->SetProperty(u"ExtraData", amf::VariantInterface(buffer.Get())), amf::AMF_OK);
    }
    ASSERT_EQ(component_->Init(amf::AMF_SURFACE_NV12, width, height), amf::AMF_OK);
  }

  // Gives one MD5 per surface in output order. DecodeAll drains the component to AMF_EOF, so a
  // second Decode needs a Flush or a new component first. A failed run is recorded, and the
  // digests gathered so far still come back.
  std::vector<std::string> Decode(const std::vector<Packet>& packets) {
    std::vector<std::string> md5s;
    EXPECT_TRUE(DecodeAll(context_.Get(), component_.Get(), packets, [&](amf::AMFSurface* surface) {
      md5s.push_back(Md5Hex(ReadSurface(surface).bytes));
    }));
    return md5s;
  }

  static std::vector<std::string> Md5sOf(const std::vector<ReferenceFrame>& frames) {
    std::vector<std::string> md5s;
    for (const ReferenceFrame& frame : frames) md5s.push_back(frame.md5);
    return md5s;
  }

  // Declared before component_, so that default destruction also releases the component first.
  AMFPtr<amf::AMFContext> context_;
  AMFPtr<amf::AMFComponent> component_;
};

const char kH264Stream[] = "/h264_bframes.h264";

TEST_F(AvcodecInputTest, AvcCExtraDataServesAnnexBAccessUnitsWithoutParameterSets) {
  std::string path = GeneratedStreamsFolder() + kH264Stream;
  std::vector<Packet> units = H264AccessUnits(path);
  ASSERT_FALSE(units.empty()) << path;
  Bytes sps, pps;
  for (Packet& unit : units) {
    Bytes kept;
    // Rebuilds each unit without its parameter sets. The first SPS and PPS are kept for the record
    // and later ones are dropped as well, so the record is the only place the decoder can get them
    // from.
    for (const Bytes& nal : NalUnits(unit.bytes)) {
      if (NalType(nal) == 7 && sps.empty()) sps = nal;
      if (NalType(nal) == 8 && pps.empty()) pps = nal;
      if (NalType(nal) == 7 || NalType(nal) == 8) continue;
      kept.insert(kept.end(), {0, 0, 0, 1});
      kept.insert(kept.end(), nal.begin(), nal.end());
    }
    unit.bytes = kept;
  }
  ASSERT_FALSE(sps.empty() || pps.empty());

  Start(u"AMFVideoDecoderUVD_H264_AVC", AvcC(sps, pps));
  EXPECT_EQ(Decode(units), Md5sOf(ReadFrameMd5(path + ".framemd5")));
  // Without the record the same units give nothing: the pictures came from it.
  component_.Reset();
  // Start replaces context_ before component_, which is why the old component was released first.
  Start(u"AMFVideoDecoderUVD_H264_AVC", {});
  EXPECT_TRUE(Decode(units).empty());
}

TEST_F(AvcodecInputTest, AMalformedAvcCIsIgnoredAndInBandParameterSetsDecode) {
  std::string path = GeneratedStreamsFolder() + kH264Stream;
  // The first record ends after its version byte. The second announces an SPS of 0x4000 = 16384
  // bytes and holds one. The third ends after the count of one SPS, before any length.
  const Bytes records[] = {{1}, {1, 0x64, 0, 0x1E, 0xFF, 0xE1, 0x40, 0x00, 0x67}, {1, 2, 3, 4, 5, 0xE1}};
  for (const Bytes& record : records) {
    Start(u"AMFVideoDecoderUVD_H264_AVC", record);
    EXPECT_EQ(Decode(H264AccessUnits(path)), Md5sOf(ReadFrameMd5(path + ".framemd5")));
    component_.Reset();
    context_.Reset();
  }
}

// 8-bit pictures and then 10-bit ones in one stream: every picture comes, in the format the
// component was initialised with, exact where that format holds the picture's depth and
// converted where it does not (the NV12 samples are the P010 ones without their low bits).
TEST_F(AvcodecInputTest, ABitDepthChangeKeepsDecodingInTheComponentsFormat) {
  std::string folder = GeneratedStreamsFolder();
  std::vector<Packet> packets = DemuxedPackets(folder + "/hevc_depth_change.hevc");
  // The references are those of two separate streams: the expected output is all pictures of the
  // first, then all of the second.
  std::vector<std::string> eightBit = Md5sOf(ReadFrameMd5(folder + "/hevc_main.hevc.framemd5"));
  std::vector<std::string> tenBit = Md5sOf(ReadFrameMd5(folder + "/hevc_main10.hevc.framemd5"));
  ASSERT_FALSE(packets.empty() || eightBit.empty() || tenBit.empty());

  // Indexed by whether the format is P010: runs[0] is NV12, runs[1] is P010.
  std::vector<qdxplay::Picture> runs[2];
  for (amf::AMF_SURFACE_FORMAT format : {amf::AMF_SURFACE_NV12, amf::AMF_SURFACE_P010}) {
    context_ = NewContext(Device::Dx11);
    component_ = NewComponent(context_.Get(), u"AMFVideoDecoderHW_H265_MAIN10");
    ASSERT_EQ(component_->Init(format, 176, 144), amf::AMF_OK);
    std::vector<qdxplay::Picture> pictures;
    ASSERT_TRUE(DecodeAll(context_.Get(), component_.Get(), packets,
                          [&](amf::AMFSurface* surface) { pictures.push_back(ReadSurface(surface)); }));
    ASSERT_EQ(pictures.size(), eightBit.size() + tenBit.size());
    const std::vector<std::string>& exact = format == amf::AMF_SURFACE_NV12 ? eightBit : tenBit;
    // Only pictures whose depth matches the format have a reference MD5. With 10 pictures of each
    // depth, NV12 checks 0 to 9 and P010 checks 10 to 19, so P010 picture 12 meets tenBit[2].
    size_t first = format == amf::AMF_SURFACE_NV12 ? 0 : eightBit.size();
    for (size_t i = 0; i < pictures.size(); ++i) {
      EXPECT_EQ(pictures[i].bitDepth, format == amf::AMF_SURFACE_NV12 ? 8 : 10);
      if (i >= first && i < first + exact.size()) {
        EXPECT_EQ(Md5Hex(pictures[i].bytes), exact[i - first]) << "picture " << i;
      }
    }
    runs[format == amf::AMF_SURFACE_P010] = std::move(pictures);
    component_.Reset();
    context_.Reset();
  }
  for (size_t i = 0; i < runs[0].size(); ++i) {
    const qdxplay::Picture& nv12 = runs[0][i];
    const qdxplay::Picture& p010 = runs[1][i];
    ASSERT_EQ(nv12.bytes.size() * 2, p010.bytes.size());
    for (size_t k = 0; k < nv12.bytes.size(); ++k) {
      // P010 samples are read back as little-endian values of 0 to 1023: bytes AC 03 make 940, and
      // 940 >> 2 is 235, the NV12 sample.
      unsigned tenBitSample = p010.bytes[2 * k] | unsigned(p010.bytes[2 * k + 1]) << 8;
      ASSERT_EQ(nv12.bytes[k], tenBitSample >> 2) << "picture " << i << " sample " << k;
    }
  }
}

// `name` does double duty: it ends the test's name, and "H264" selects the access unit splitter.
struct Codec {
  const char* name;
  const WCHAR* component;
  const char* stream;  // a generated stream of that type
};

void PrintTo(const Codec& codec, std::ostream* os) { *os << codec.name; }

class CorruptInputTest : public AvcodecInputTest, public ::testing::WithParamInterface<Codec> {};

// Garbage of every size, empty buffers and damaged real packets; then, after a flush, the
// clean stream decodes exactly.
TEST_P(CorruptInputTest, UndecodableInputIsDroppedAndDecodingGoesOn) {
  std::string path = GeneratedStreamsFolder() + "/" + GetParam().stream;
  bool h264 = std::string(GetParam().name) == "H264";
  std::vector<Packet> clean = h264 ? H264AccessUnits(path) : DemuxedPackets(path);
  ASSERT_FALSE(clean.empty());
  Start(GetParam().component, h264 ? Bytes() : ProbeStream(path).extraData);

  // A fixed seed, with % instead of a library distribution, gives the same damage on every run.
  std::mt19937 random(1234);
  std::vector<Packet> damaged;
  for (int i = 0; i < 40; ++i) {
    // Sizes run from 0 to 2999.
    Bytes bytes(random() % 3000);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    damaged.push_back(Packet{bytes, i});
  }
  for (size_t i = 0; i < clean.size(); ++i) {
    Bytes bytes = clean[i].bytes;
    // Steps of 1 to 40 bytes spread the damage over the whole packet, starting with its first
    // byte.
    for (size_t k = 0; k < bytes.size(); k += 1 + random() % 40) bytes[k] ^= static_cast<uint8_t>(random());
    // Keeps one, two or three thirds in turn: packets of 900 bytes become 300, 600 and 900.
    bytes.resize(bytes.size() * (i % 3 + 1) / 3);
    damaged.push_back(Packet{bytes, amf::amf_pts(i)});
  }
  // The digests are ignored, since damaged packets may still give pictures. What counts is the
  // check inside Decode that no packet is refused and AMF_EOF arrives.
  Decode(damaged);

  // Decode left the component drained; the flush readies it for the clean stream.
  ASSERT_EQ(component_->Flush(), amf::AMF_OK);
  EXPECT_EQ(Decode(clean), Md5sOf(ReadFrameMd5(path + ".framemd5")));
}

INSTANTIATE_TEST_SUITE_P(Codecs, CorruptInputTest,
                         ::testing::Values(Codec{"H264", u"AMFVideoDecoderUVD_H264_AVC", "h264_bframes.h264"},
                                           Codec{"HEVC", u"AMFVideoDecoderHW_H265_HEVC", "hevc_main.hevc"},
                                           Codec{"MPEG2", u"AMFVideoDecoderUVD_MPEG2", "mpeg2_bframes.m2v"},
                                           Codec{"AV1", u"AMFVideoDecoderHW_AV1", "av1_8bit.ivf"}),
                         [](const ::testing::TestParamInfo<Codec>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace amfrt_test
