// The records with which a host describes a stream to the plug-in's Create: the
// StreamDescription and the CodecConfigSet, filled from what the container says.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demuxer.h"
#include "records/records.h"

namespace qdxplay {

struct StreamRecordOptions {
  int depthCode = -1;   // the depthCode to send; -1: from the bit depth (30 when deeper than 8 bits)
  uint32_t fourcc = 0;  // the stream type to send; 0: the catalogue's code for the codec
  // The picture size to send for a stream whose size the container does not give; 0 x 0 sends
  // what it gives.
  uint32_t fallbackWidth = 0;
  uint32_t fallbackHeight = 0;
};

struct HostStreamRecords {
  StreamDescription description{};
  // Slot 0 of the configuration set: H.264 parameter sets behind start codes; for the other
  // codecs the container's configuration as it is.
  std::vector<uint8_t> configuration;
  // H.264 from MP4 or MKV stores NAL units behind lengths of this many bytes; 0: start codes.
  int nalLengthSize = 0;

  // The configuration set that points at `configuration`; valid while this record lives.
  CodecConfigSet ConfigSet() const;
};

// The catalogue code for a codec (H264, HEVC, MPV2, AV01).
uint32_t DefaultFourcc(VideoCodec codec);

// False with a message when the container's H.264 configuration cannot be read.
bool DescribeStream(const VideoStreamInfo& info, const StreamRecordOptions& options,
                    HostStreamRecords* records, std::string* error);

}  // namespace qdxplay
