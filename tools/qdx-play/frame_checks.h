// What a host may expect of every frame that GetFrame delivers, worked out from what it fed:
// - the record: version 2, the kind of its device, a surface, a positive size, a pitch of at least
//   a row of 8-bit samples, the time written twice;
// - the time: the plug-in stamps each picture, on its worker, with the smallest time waiting
//   then (and takes it), or with the last time again when none waits. The host does not see
//   when that was: at any moment after the previous picture was stamped and before this one
//   is delivered, so possibly before some of the packets fed since. A frame's time passes when
//   some such moment gives it. The check follows every moment that the frames so far leave
//   possible; a time fed after a larger one was taken can still come later, so it does not
//   ask for times that never go down;
// - the side data: the list filed under the frame's time (the first packet of that time), or,
//   once that is taken, a copy of the most recent packet's list; delivery attaches it, on the
//   host's thread, so this part follows from what was fed before the call.
// The bookkeeping follows a Reset as the plug-in does: waiting times are dropped, filed side
// data is kept.
//
// Threading: none of its own; one host thread feeds and checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "records/records.h"

namespace qdxplay {

class FrameChecks {
 public:
  explicit FrameChecks(uint32_t expectedKind);

  // A packet with this time and index was handed to PutData.
  void Fed(int64_t time, uint64_t index);
  // The host called Reset.
  void Reset();
  // One delivered frame; false with the problem in words.
  bool Check(const DecodedFrame& frame, std::string* problem);
  // The record alone, for frames whose time and side data cannot be known.
  bool CheckRecord(const DecodedFrame& frame, std::string* problem) const;

 private:
  // A moment at which the last picture may have been stamped: how many of the times fed
  // since the Reset had come, and which of them were still waiting after the stamp.
  struct StampMoment {
    size_t fedBefore;
    std::multiset<int64_t> waiting;
    bool operator==(const StampMoment& other) const {
      return fedBefore == other.fedBefore && waiting == other.waiting;
    }
  };

  bool CheckTime(int64_t time, std::string* problem);
  bool CheckSideData(const DecodedFrame& frame, std::string* problem);
  // The moments after the previous stamp at which a picture stamped with `time` fits.
  void NextMoments(const StampMoment& from, int64_t time, std::vector<StampMoment>* next) const;
  // Whether `later` is `earlier` with only the times fed in between added.
  bool Follows(const StampMoment& earlier, const StampMoment& later) const;
  void ForgetUnreachableFeeds();

  uint32_t expectedKind_;
  std::deque<int64_t> fedTimes_;  // times fed since the Reset, from number fedBase_ on
  size_t fedBase_ = 0;
  std::vector<StampMoment> moments_;
  std::map<int64_t, uint64_t> filedIndex_;  // side data filed per time: the packet index it holds
  bool anyFed_ = false;
  uint64_t lastIndex_ = 0;
  int64_t lastTime_ = 0;
};

}  // namespace qdxplay
