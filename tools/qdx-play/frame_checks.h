// What a host may expect of every frame that GetFrame delivers, worked out from what it fed:
// - the record: version 2, the kind of its device, a surface, a positive size, a pitch of at least
//   a row of 8-bit samples, the time written twice;
// - the time: each picture takes the smallest time still waiting, or repeats the last one when
//   none was waiting as it was stamped (which may have been before the packets fed since); a
//   time fed after a larger one was taken can still come later, so the check does not ask
//   for times that never go down;
// - the side data: the list filed under the frame's time (the first packet of that time), or,
//   once that is taken, a copy of the most recent packet's list.
// The bookkeeping follows a Reset as the plug-in does: waiting times are dropped, filed side
// data is kept.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "boundary/records.h"

namespace qdxplay {

class FrameChecks {
 public:
  explicit FrameChecks(uint32_t expectedKind) : expectedKind_(expectedKind) {}

  // A packet with this time and index was handed to PutData.
  void Fed(int64_t time, uint64_t index);
  // The host called Reset.
  void Reset();
  // One delivered frame; false with the problem in words.
  bool Check(const DecodedFrame& frame, std::string* problem);

 private:
  uint32_t expectedKind_;
  std::multiset<int64_t> waitingTimes_;
  std::map<int64_t, uint64_t> filedIndex_;  // side data filed per time: the packet index it holds
  bool anyFed_ = false;
  uint64_t lastIndex_ = 0;
  int64_t lastTime_ = 0;
};

}  // namespace qdxplay
