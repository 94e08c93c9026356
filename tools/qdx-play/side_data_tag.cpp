/*
 * Writes a packet's index into side data and reads it back, lowest byte first: 258 is stored as 2,
 * 1, then six zeros.
 */
#include "side_data_tag.h"

namespace qdxplay {

PacketIndexSideData::PacketIndexSideData(uint64_t index) {
  for (int i = 0; i < 8; ++i) bytes_[i] = uint8_t(index >> (8 * i));
  entry_.type = kPacketIndexSideDataType;
  entry_.data = bytes_;
  entry_.size = sizeof bytes_;
  // The list points into this very object, which is why it can't be copied.
  entries_[0] = &entry_;
  list_.entries = entries_;
  list_.count = 1;
}

bool ReadPacketIndex(const SideDataList* list, uint64_t* index) {
  if (!list || list->count != 1 || !list->entries || !list->entries[0]) return false;
  const SideDataEntry& entry = *list->entries[0];
  if (entry.type != kPacketIndexSideDataType || entry.size != 8 || !entry.data) return false;
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | entry.data[i];
  *index = value;
  return true;
}

}  // namespace qdxplay
