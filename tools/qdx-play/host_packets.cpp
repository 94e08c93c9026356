/*
 * Reads file packets from the demuxer, converts length-prefixed H.264 to start codes where asked,
 * and gives each packet its time. With a chunk size, the converted bytes collect in a buffer from
 * which equal pieces are cut. Next picks the path and numbers what either one hands over.
 */
#include "host_packets.h"

#include "annexb.h"

extern "C" {
#include <libavutil/mathematics.h>
}

namespace qdxplay {

HostPacketSource::HostPacketSource(Demuxer* demuxer, int nalLengthSize, size_t chunkSize)
    : demuxer_(demuxer), nalLengthSize_(nalLengthSize), chunkSize_(chunkSize) {
  // Whether the file times its packets shows only in a packet, so the first is read here and kept
  // for ReadFilePacket.
  hasLookahead_ = demuxer_->Next(&lookahead_);
  const VideoStreamInfo& info = demuxer_->info();
  numbered_ = chunkSize_ > 0 || !hasLookahead_ || !lookahead_.hasPts;
  if (numbered_) {
    timeBase_ = {info.frameRate.den, info.frameRate.num};
    frameDuration_ = 1;
  } else {
    timeBase_ = info.timeBase;
    // At 25 frames per second and a time base of 1/90000 this gives 3600; a time base too coarse
    // for one frame may round to 0, hence the floor of 1 below.
    const int64_t duration = av_rescale_q(1, AVRational{info.frameRate.den, info.frameRate.num},
                                          AVRational{timeBase_.num, timeBase_.den});
    frameDuration_ = duration > 0 ? duration : 1;
  }
}

bool HostPacketSource::ReadFilePacket(HostPacket* packet, std::string* error) {
  DemuxedPacket demuxed;
  if (hasLookahead_) {
    demuxed = std::move(lookahead_);
    hasLookahead_ = false;
  } else if (!demuxer_->Next(&demuxed)) {
    return false;
  }
  if (nalLengthSize_ > 0) {
    if (!LengthPrefixedToAnnexB(demuxed.data.data(), demuxed.data.size(), nalLengthSize_, &packet->bytes)) {
      *error = "an H.264 packet of the file has a NAL unit length beyond its end";
      return false;
    }
  } else {
    packet->bytes = std::move(demuxed.data);
  }
  packet->keyFrame = demuxed.keyFrame;
  packet->position = demuxed.position;
  if (numbered_)
    packet->time = int64_t(filePackets_);
  else
    packet->time = demuxed.hasPts || filePackets_ == 0 ? demuxed.pts : lastTime_ + frameDuration_;
  lastTime_ = packet->time;
  ++filePackets_;
  return true;
}

bool HostPacketSource::NextChunk(HostPacket* packet, std::string* error) {
  // With chunks of 4, file packets of 3 and 6 bytes come out as 4, 4 and 1.
  while (pending_.size() - pendingStart_ < chunkSize_) {
    HostPacket filePacket;
    if (!ReadFilePacket(&filePacket, error)) break;
    if (pendingStart_ > 0) {
      pending_.erase(pending_.begin(), pending_.begin() + ptrdiff_t(pendingStart_));
      pendingStart_ = 0;
    }
    pending_.insert(pending_.end(), filePacket.bytes.begin(), filePacket.bytes.end());
  }
  // A malformed packet ends the output at once, even with good bytes still pending.
  if (!error->empty()) return false;
  const size_t available = pending_.size() - pendingStart_;
  if (available == 0) return false;
  const size_t size = available < chunkSize_ ? available : chunkSize_;
  const auto begin = pending_.begin() + ptrdiff_t(pendingStart_);
  packet->bytes.assign(begin, begin + ptrdiff_t(size));
  pendingStart_ += size;
  packet->keyFrame = false;
  packet->position = -1;
  packet->time = int64_t(nextIndex_);
  return true;
}

bool HostPacketSource::Next(HostPacket* packet, std::string* error) {
  error->clear();
  if (!(chunkSize_ > 0 ? NextChunk(packet, error) : ReadFilePacket(packet, error))) return false;
  packet->index = nextIndex_++;
  return true;
}

}  // namespace qdxplay
