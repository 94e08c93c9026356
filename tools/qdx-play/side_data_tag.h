// The side data that qdx-play attaches to every packet it hands over: one entry holding the
// packet's index as 8 little-endian bytes, so that each frame tells which packet's side data
// it carries back.
#pragma once

#include <cstdint>

#include "records/records.h"

namespace qdxplay {

constexpr uint32_t kPacketIndexSideDataType = MakeFourcc('Q', 'D', 'X', 'I');

// A host-owned list with one entry; lives as long as the object.
class PacketIndexSideData {
 public:
  explicit PacketIndexSideData(uint64_t index);
  PacketIndexSideData(const PacketIndexSideData&) = delete;
  PacketIndexSideData& operator=(const PacketIndexSideData&) = delete;
  SideDataList* list() { return &list_; }

 private:
  uint8_t bytes_[8];
  SideDataEntry entry_{};
  SideDataEntry* entries_[1];
  SideDataList list_{};
};

// The packet index that a list made by PacketIndexSideData carries; false for any other list.
bool ReadPacketIndex(const SideDataList* list, uint64_t* index);

}  // namespace qdxplay
