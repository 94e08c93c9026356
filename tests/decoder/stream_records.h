// Host records for driving a CAMFDecoder in tests: stream descriptions, configuration
// sets and packets, each owning the bytes it points to.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "records/records.h"

namespace decoder_test {

StreamDescription Description(uint32_t fourcc, uint32_t width, uint32_t height);

// A CodecConfigSet whose slots point into buffers of its own.
class ConfigSet {
 public:
  ConfigSet() = default;
  explicit ConfigSet(std::vector<uint8_t> slot0) { Set(0, std::move(slot0)); }
  void Set(int slot, std::vector<uint8_t> bytes);
  const CodecConfigSet* get() const { return &set_; }

 private:
  std::vector<uint8_t> bytes_[8];
  CodecConfigSet set_{};
};

// A side-data list with one entry per blob, type i + 1 for blob i.
class SideData {
 public:
  explicit SideData(std::vector<std::vector<uint8_t>> blobs);
  const SideDataList* get() const { return &list_; }
  SideDataList* get() { return &list_; }

 private:
  std::vector<std::vector<uint8_t>> blobs_;
  std::vector<SideDataEntry> entries_;
  std::vector<SideDataEntry*> pointers_;
  SideDataList list_{};
};

// The blobs of a list, in order (empty for null).
std::vector<std::vector<uint8_t>> Blobs(const SideDataList* list);

// A host packet. For an H.264 decoder the plug-in takes the bytes over (they are then
// freed with delete[]), so the packet's bytes come from new[] and are freed here only if
// the plug-in left them.
class Packet {
 public:
  Packet(const std::vector<uint8_t>& bytes, int64_t pts, const SideDataList* sideData = nullptr);
  ~Packet();
  Packet(const Packet&) = delete;
  Packet& operator=(const Packet&) = delete;
  MediaPacket* get() { return &packet_; }

 private:
  MediaPacket packet_{};
};

// Bytes that differ for every index, so that each model picture can be told apart.
std::vector<uint8_t> PayloadFor(int index, size_t size = 64);
// An access unit that the H.264 parser can split without parameter sets: an access unit
// delimiter, then a slice NAL unit of PayloadFor(index, 24). The model backend decodes any bytes.
std::vector<uint8_t> H264AccessUnitFor(int index);

}  // namespace decoder_test
