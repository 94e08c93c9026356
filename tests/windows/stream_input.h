// What a host hands the plug-in: the stream description, and compressed packets with
// their times and side data. The suite's streams go to the model backend of the runtime
// stand-in, which decodes nothing, so a packet's bytes only need to be distinct.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "boundary/records.h"

namespace qdx::wintest {

// A zero-filled description of a stream of `fourcc`, 8-bit unless `depthCode2` says
// otherwise, with pixel format 0 (the only one the plug-in decodes).
std::unique_ptr<StreamDescription> DescribeStream(uint32_t fourcc, int width, int height, uint32_t depthCode2 = 0);

// The bytes of the n-th packet of a test stream: distinct for every n, of varying length.
std::vector<uint8_t> PacketBytes(int n);

// One packet as the host keeps it while PutData runs; the side data, if any, is one entry
// of `sideDataType` holding `sideDataBytes`.
class HostPacket {
 public:
  HostPacket(std::vector<uint8_t> bytes, int64_t pts);
  HostPacket(const HostPacket&) = delete;  // the record points into the object itself
  HostPacket& operator=(const HostPacket&) = delete;
  void AttachSideData(uint32_t type, std::vector<uint8_t> bytes);
  MediaPacket* Record() { return &record_; }

 private:
  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> sideDataBytes_;
  SideDataEntry entry_{};
  SideDataEntry* entries_[1] = {&entry_};
  SideDataList list_{};
  MediaPacket record_{};
};

}  // namespace qdx::wintest
