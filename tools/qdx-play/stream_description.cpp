/*
 * Builds the stream records handed to the plug-in from what the demuxer found, letting the options
 * override the stream type and depth code and fill in a missing size.
 */
#include "stream_description.h"

#include "annexb.h"

namespace qdxplay {
namespace {

constexpr uint32_t kTenBitDepthCode = 30;

}  // namespace

CodecConfigSet HostStreamRecords::ConfigSet() const {
  CodecConfigSet set{};
  if (!configuration.empty()) {
    // The set borrows configuration's bytes, so it is valid only while these records live and that
    // vector is unchanged.
    set.blob[0] = const_cast<uint8_t*>(configuration.data());
    set.blobSize[0] = int32_t(configuration.size());
  }
  return set;
}

uint32_t DefaultFourcc(VideoCodec codec) {
  // clang-format off
  switch (codec) {
    case VideoCodec::H264: return kFourccH264;
    case VideoCodec::Hevc: return kFourccHEVC;
    case VideoCodec::Mpeg2: return kFourccMPV2;
    case VideoCodec::Av1: return kFourccAV01;
  }
  // clang-format on
  return 0;
}

bool DescribeStream(const VideoStreamInfo& info, const StreamRecordOptions& options,
                    HostStreamRecords* records, std::string* error) {
  // Filled locally and moved out at the end, so a malformed configuration leaves *records as it
  // was.
  HostStreamRecords result;
  StreamDescription& description = result.description;
  description.fourcc = options.fourcc ? options.fourcc : DefaultFourcc(info.codec);
  const uint32_t depthFromStream = info.bitDepth > 8 ? kTenBitDepthCode : 0;
  // A negative option means none was given. The override reaches this field alone: a 10-bit stream
  // with depthCode 0 gets 0 here and 30 in depthCode2.
  description.depthCode = options.depthCode >= 0 ? uint32_t(options.depthCode) : depthFromStream;
  description.depthCode2 = depthFromStream;
  description.pixelFormat = 0;  // the plug-in decodes only streams of the host's format 0
  // Width and height are taken together: 1920x0 uses both fallbacks, never a mix.
  const bool sizeKnown = info.width > 0 && info.height > 0;
  description.width = sizeKnown ? uint32_t(info.width) : options.fallbackWidth;
  description.height = sizeKnown ? uint32_t(info.height) : options.fallbackHeight;

  if (info.codec == VideoCodec::H264 && IsAvcConfigurationRecord(info.extradata)) {
    if (!AvcConfigurationToAnnexB(info.extradata, &result.configuration, &result.nalLengthSize)) {
      *error = "the file's H.264 configuration record (avcC) is malformed";
      return false;
    }
  } else {
    // Other codecs, and H.264 without such a record, keep their extradata byte for byte.
    result.configuration = info.extradata;
  }
  *records = std::move(result);
  return true;
}

}  // namespace qdxplay
