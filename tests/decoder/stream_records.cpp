/*
 * Builds the records that the decoder tests hand over as raw pointers and sizes. ConfigSet,
 * SideData and Packet first store bytes in buffers of their own and then point the record at them,
 * so a record is good only while its owner lives. Blobs goes the other way and copies a list back
 * into vectors for comparison.
 */
#include "stream_records.h"

#include <cstring>

namespace decoder_test {

StreamDescription Description(uint32_t fourcc, uint32_t width, uint32_t height) {
  StreamDescription desc{};
  desc.fourcc = fourcc;
  desc.width = width;
  desc.height = height;
  return desc;
}

void ConfigSet::Set(int slot, std::vector<uint8_t> bytes) {
  bytes_[slot] = std::move(bytes);
  // Taken after the move, so that the pointer refers to the stored buffer; an empty slot reads as
  // null with size 0.
  set_.blob[slot] = bytes_[slot].empty() ? nullptr : bytes_[slot].data();
  set_.blobSize[slot] = int32_t(bytes_[slot].size());
}

SideData::SideData(std::vector<std::vector<uint8_t>> blobs) : blobs_(std::move(blobs)) {
  // Sized once before any address is taken: growing entries_ later would move the entries and
  // leave pointers_ dangling.
  entries_.resize(blobs_.size());
  for (size_t i = 0; i < blobs_.size(); ++i) {
    entries_[i].type = uint32_t(i + 1);
    entries_[i].data = blobs_[i].data();
    entries_[i].size = int32_t(blobs_[i].size());
    pointers_.push_back(&entries_[i]);
  }
  list_.entries = pointers_.data();
  list_.count = int32_t(pointers_.size());
}

std::vector<std::vector<uint8_t>> Blobs(const SideDataList* list) {
  std::vector<std::vector<uint8_t>> blobs;
  if (!list) return blobs;
  for (int i = 0; i < list->count; ++i) {
    const SideDataEntry* entry = list->entries[i];
    blobs.emplace_back(entry->data, entry->data + entry->size);
  }
  return blobs;
}

Packet::Packet(const std::vector<uint8_t>& bytes, int64_t pts, const SideDataList* sideData) {
  packet_.pts = pts;
  packet_.size = uint32_t(bytes.size());
  packet_.data = new uint8_t[bytes.size() + 1];
  if (!bytes.empty()) std::memcpy(packet_.data, bytes.data(), bytes.size());
  // The list is borrowed, not copied, so it must outlive the packet.
  packet_.sideData = const_cast<SideDataList*>(sideData);
}

Packet::~Packet() { delete[] packet_.data; }

std::vector<uint8_t> PayloadFor(int index, size_t size) {
  std::vector<uint8_t> bytes(size);
  // Wraps modulo 256: index 1, byte 2 gives 31 + 14 + 1 = 46. Indices 256 apart give the same
  // bytes.
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(index * 31 + int(i) * 7 + 1);
  return bytes;
}

std::vector<uint8_t> H264AccessUnitFor(int index) {
  std::vector<uint8_t> unit = {0x00, 0x00, 0x00, 0x01, 0x09, 0xF0, 0x00, 0x00, 0x00, 0x01, 0x65};
  const std::vector<uint8_t> payload = PayloadFor(index, 24);
  unit.insert(unit.end(), payload.begin(), payload.end());
  return unit;
}

}  // namespace decoder_test
