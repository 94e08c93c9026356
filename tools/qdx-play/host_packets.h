// The packets that the host hands to PutData, made from the file's packets: H.264 in start-code
// form, each with the time that the host gives it, and, with chunking, the H.264 byte stream cut
// into pieces of a fixed size regardless of where access units begin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "demuxer.h"

namespace qdxplay {

struct HostPacket {
  std::vector<uint8_t> bytes;
  int64_t time = 0;       // in HostPacketSource::timeBase()
  uint64_t index = 0;     // 0, 1, 2, ... in the order the packets are handed over
  bool keyFrame = false;  // the packet begins a key frame (never set for chunks)
  int64_t position = -1;  // byte offset in the file of the file packet it is; -1 for chunks
};

class HostPacketSource {
 public:
  // `nalLengthSize`: 0 for packets that already use start codes, else the H.264 length-prefix
  // size to convert. `chunkSize`: 0 hands the file's packets over one by one.
  //
  // Times: a file that times its packets gives them their own times (a packet without one gets
  // the previous time plus a frame). Raw elementary streams have none, and chunks are not
  // pictures; those packets are numbered instead, in frames: 0, 1, 2, ...
  HostPacketSource(Demuxer* demuxer, int nalLengthSize, size_t chunkSize);

  Rational timeBase() const { return timeBase_; }
  // One frame in timeBase().
  int64_t frameDuration() const { return frameDuration_; }

  // False at the end of the stream, or with a message in `error` when a packet is malformed.
  bool Next(HostPacket* packet, std::string* error);

 private:
  bool ReadFilePacket(HostPacket* packet, std::string* error);
  bool NextChunk(HostPacket* packet, std::string* error);

  Demuxer* demuxer_;
  int nalLengthSize_;
  size_t chunkSize_;
  bool numbered_ = false;
  Rational timeBase_;
  int64_t frameDuration_ = 1;
  DemuxedPacket lookahead_;
  bool hasLookahead_ = false;
  uint64_t filePackets_ = 0;  // packets read from the file
  int64_t lastTime_ = 0;
  uint64_t nextIndex_ = 0;        // packets handed over
  std::vector<uint8_t> pending_;  // chunking: bytes not yet handed over, from pendingStart_ on
  size_t pendingStart_ = 0;
};

}  // namespace qdxplay
