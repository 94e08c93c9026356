#include "stream_input.h"

#include <algorithm>

namespace qdx::wintest {

std::unique_ptr<StreamDescription> DescribeStream(uint32_t fourcc, int width, int height, uint32_t depthCode2,
                                                  uint32_t depthCode) {
  auto desc = std::make_unique<StreamDescription>();
  *desc = StreamDescription{};
  desc->fourcc = fourcc;
  desc->width = uint32_t(width);
  desc->height = uint32_t(height);
  desc->depthCode2 = depthCode2;
  desc->depthCode = depthCode;
  return desc;
}

CodecConfigSet ConfigurationInSlot0(const std::vector<uint8_t>& bytes) {
  CodecConfigSet config{};
  config.blob[0] = const_cast<uint8_t*>(bytes.data());  // the plug-in only copies it
  config.blobSize[0] = int32_t(bytes.size());
  return config;
}

std::vector<uint8_t> PacketBytes(uint32_t fourcc, int n) {
  std::vector<uint8_t> bytes;
  if (fourcc == kFourccH264) {
    // An access unit delimiter (primary_pic_type 0), then an SEI NAL unit of bytes with the
    // high bit set, which can hold no start code.
    bytes = {0x00, 0x00, 0x00, 0x01, 0x09, 0x10, 0x00, 0x00, 0x00, 0x01, 0x06};
    for (int i = 0; i < 24 + 5 * n; ++i) bytes.push_back(uint8_t(0x80 | (n * 37 + i * 11)));
  } else {
    // An MPEG-2 picture start code, then bytes that depend on n.
    bytes = {0x00, 0x00, 0x01, 0x00};
    for (int i = 0; i < 24 + 5 * n; ++i) bytes.push_back(uint8_t(n * 37 + i * 11));
  }
  return bytes;
}

HostPacket::HostPacket(const std::vector<uint8_t>& bytes, int64_t pts) : bytes_(new uint8_t[bytes.size()]) {
  std::copy(bytes.begin(), bytes.end(), bytes_.get());
  record_.pts = pts;
  record_.data = bytes_.get();
  record_.size = uint32_t(bytes.size());
}

HostPacket::~HostPacket() {
  if (!record_.data) bytes_.release();  // the plug-in took them over and frees them itself
}

void HostPacket::AttachSideData(uint32_t type, std::vector<uint8_t> bytes) {
  sideDataBytes_ = std::move(bytes);
  entry_.type = type;
  entry_.data = sideDataBytes_.data();
  entry_.size = int32_t(sideDataBytes_.size());
  list_.entries = entries_;
  list_.count = 1;
  record_.sideData = &list_;
}

}  // namespace qdx::wintest
