// Packets of the test streams, as a host hands them to a decoder, and FFmpeg's framemd5 of
// them: H.264 cut into access units by FFmpeg's own parser, other streams demuxed by
// libavformat, one packet per AMF buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decode_driver.h"

namespace amfrt_test {

// The shared H.264 streams beside the repository (../shared/streams/h264), or "" when absent.
std::string SharedH264Folder();
// Where tests/streams/make_streams.sh put the generated streams.
std::string GeneratedStreamsFolder();

struct StreamInfo {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> extraData;  // the codec configuration, as a container gives it
};
// What libavformat finds out about the first stream of a file.
StreamInfo ProbeStream(const std::string& path);

std::vector<Packet> H264AccessUnits(const std::string& path);
// Packets of the first stream of any file libavformat reads.
std::vector<Packet> DemuxedPackets(const std::string& path);

struct ReferenceFrame {
  size_t size;
  std::string md5;
};
// The frames of a framemd5 file, in its order; empty when the file cannot be read.
std::vector<ReferenceFrame> ReadFrameMd5(const std::string& path);

}  // namespace amfrt_test
