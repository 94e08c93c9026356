#include "frame_checks.h"

#include "side_data_tag.h"

namespace qdxplay {

void FrameChecks::Fed(int64_t time, uint64_t index) {
  waitingTimes_.insert(time);
  filedIndex_.emplace(time, index);  // a time already filed keeps its first packet's side data
  anyFed_ = true;
  lastIndex_ = index;
}

void FrameChecks::Reset() { waitingTimes_.clear(); }

bool FrameChecks::Check(const DecodedFrame& frame, std::string* problem) {
  if (frame.version != kDecodedFrameVersion || frame.field16 != 4 || frame.field80 != 1) {
    *problem = "frame record with unexpected fixed fields";
    return false;
  }
  if (frame.kind != expectedKind_) {
    *problem = "frame of kind " + std::to_string(frame.kind) + ", expected " + std::to_string(expectedKind_);
    return false;
  }
  if (!frame.surface || frame.width <= 0 || frame.height <= 0 || frame.pitch < frame.width) {
    *problem = "frame of " + std::to_string(frame.width) + "x" + std::to_string(frame.height) + ", pitch " +
               std::to_string(frame.pitch);
    return false;
  }

  // The smallest waiting time, or the last time again: the worker found no time waiting when it
  // stamped the picture, which may have been before the host fed the packets it fed since.
  const bool hasWaiting = !waitingTimes_.empty();
  if (hasWaiting && frame.pts == *waitingTimes_.begin()) {
    waitingTimes_.erase(waitingTimes_.begin());
  } else if (frame.pts != lastTime_) {
    *problem = "frame time " + std::to_string(frame.pts) + ", expected " +
               (hasWaiting ? std::to_string(*waitingTimes_.begin()) + " or " : std::string()) +
               std::to_string(lastTime_) + " again";
    return false;
  }
  lastTime_ = frame.pts;
  if (frame.pts2 != frame.pts) {
    *problem = "frame times differ: " + std::to_string(frame.pts) + " and " + std::to_string(frame.pts2);
    return false;
  }

  uint64_t index = 0;
  const bool tagged = ReadPacketIndex(frame.sideData, &index);
  if (!anyFed_) {
    if (frame.sideData) {
      *problem = "side data on a frame before any packet brought some";
      return false;
    }
    return true;
  }
  uint64_t expectedIndex = lastIndex_;
  if (auto filed = filedIndex_.find(frame.pts); filed != filedIndex_.end()) {
    expectedIndex = filed->second;
    filedIndex_.erase(filed);
  }
  if (!tagged || index != expectedIndex) {
    *problem = "frame at time " + std::to_string(frame.pts) + " carries " +
               (tagged ? "packet " + std::to_string(index) + "'s side data" : std::string("no readable side data")) +
               ", expected packet " + std::to_string(expectedIndex) + "'s";
    return false;
  }
  return true;
}

}  // namespace qdxplay
