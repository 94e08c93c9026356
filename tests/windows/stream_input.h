// What a host hands the plug-in: the stream description, and compressed packets with
// their times and side data. The suite's streams go to the model backend of the runtime
// stand-in, which decodes nothing, so a packet's bytes only need to be distinct.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "records/records.h"

namespace qdx::wintest {

// A zero-filled description of a stream of `fourcc`, 8-bit unless `depthCode2` (AV1) or
// `depthCode` (H.265) says otherwise, with pixel format 0 (the only one the plug-in decodes).
std::unique_ptr<StreamDescription> DescribeStream(uint32_t fourcc, int width, int height,
                                                  uint32_t depthCode2 = 0, uint32_t depthCode = 0);

// A codec configuration as the host passes it: `bytes` in slot 0, the other slots empty. The
// record points into `bytes`, which must outlive it.
CodecConfigSet ConfigurationInSlot0(const std::vector<uint8_t>& bytes);

// The bytes of the n-th packet of a test stream of `fourcc`: distinct for every n, of
// varying length. For H.264, one whole access unit in start-code form (an access unit
// delimiter and an SEI message), so that the plug-in's parser cuts exactly these bytes.
std::vector<uint8_t> PacketBytes(uint32_t fourcc, int n);

// One packet as the host keeps it while PutData runs, its bytes from the array allocator:
// the plug-in takes H.264 bytes over (and sets the record's pointer to null), and the
// packet frees them only when it did not. The side data, if any, is one entry.
class HostPacket {
 public:
  HostPacket(const std::vector<uint8_t>& bytes, int64_t pts);
  ~HostPacket();
  HostPacket(const HostPacket&) = delete;  // the record points into the object itself
  HostPacket& operator=(const HostPacket&) = delete;
  void AttachSideData(uint32_t type, std::vector<uint8_t> bytes);
  MediaPacket* Record() { return &record_; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  std::vector<uint8_t> sideDataBytes_;
  SideDataEntry entry_{};
  SideDataEntry* entries_[1] = {&entry_};
  SideDataList list_{};
  MediaPacket record_{};
};

}  // namespace qdx::wintest
