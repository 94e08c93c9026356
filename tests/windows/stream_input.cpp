#include "stream_input.h"

namespace qdx::wintest {

std::unique_ptr<StreamDescription> DescribeStream(uint32_t fourcc, int width, int height, uint32_t depthCode2) {
  auto desc = std::make_unique<StreamDescription>();
  *desc = StreamDescription{};
  desc->fourcc = fourcc;
  desc->width = uint32_t(width);
  desc->height = uint32_t(height);
  desc->depthCode2 = depthCode2;
  return desc;
}

std::vector<uint8_t> PacketBytes(int n) {
  // An MPEG-2 sequence of picture start codes, then bytes that depend on n.
  std::vector<uint8_t> bytes = {0x00, 0x00, 0x01, 0x00};
  for (int i = 0; i < 24 + 5 * n; ++i) bytes.push_back(uint8_t(n * 37 + i * 11));
  return bytes;
}

HostPacket::HostPacket(std::vector<uint8_t> bytes, int64_t pts) : bytes_(std::move(bytes)) {
  record_.pts = pts;
  record_.data = bytes_.data();
  record_.size = uint32_t(bytes_.size());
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
