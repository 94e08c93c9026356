/*
 * Predicts from the packets fed which times and side data each delivered frame may carry. Fed
 * queues the packet's time and files its index; Check tests the record, then the time, then the
 * side data, and stops at the first failure. The time test holds a set of possible stamp moments,
 * each a position in the queue with the times still waiting there, and an accepted frame replaces
 * that set with its successors.
 */
#include "frame_checks.h"

#include <algorithm>

#include "side_data_tag.h"

namespace qdxplay {

FrameChecks::FrameChecks(uint32_t expectedKind) : expectedKind_(expectedKind) { Reset(); }

void FrameChecks::Fed(int64_t time, uint64_t index) {
  fedTimes_.push_back(time);
  filedIndex_.emplace(time, index);  // a time already filed keeps its first packet's side data
  anyFed_ = true;
  lastIndex_ = index;
}

void FrameChecks::Reset() {
  // Pictures stamped before the Reset are never delivered after it.
  fedTimes_.clear();
  fedBase_ = 0;
  // The one starting moment: nothing fed, nothing waiting. lastTime_ outlives the Reset, so a
  // frame may repeat it before any new packet comes.
  moments_.assign(1, StampMoment{0, {}});
}

bool FrameChecks::Check(const DecodedFrame& frame, std::string* problem) {
  return CheckRecord(frame, problem) && CheckTime(frame.pts, problem) && CheckSideData(frame, problem);
}

bool FrameChecks::CheckRecord(const DecodedFrame& frame, std::string* problem) const {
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
  if (frame.pts2 != frame.pts) {
    *problem = "frame times differ: " + std::to_string(frame.pts) + " and " + std::to_string(frame.pts2);
    return false;
  }
  return true;
}

void FrameChecks::NextMoments(const StampMoment& from, int64_t time, std::vector<StampMoment>* next) const {
  // Stamped with nothing waiting, before any further packet came: the last time again.
  if (from.waiting.empty() && time == lastTime_) next->push_back(from);
  // Stamped with the smallest waiting time: at the first moment that it is `time`. Later
  // moments while it still is add only feeds, which the next frame's search adds itself.
  StampMoment moment = from;
  size_t fed = from.fedBefore;
  const size_t fedEnd = fedBase_ + fedTimes_.size();
  // Takes in one feed per round until the smallest waiting time decides. With 30, 10, 20 fed from
  // number 0 and nothing waiting, time 10 passes over 30, then matches: the new moment has
  // fedBefore 2 and 30 waiting. Time 20 fails, because 10 becomes the smallest before 20 comes in.
  for (;;) {
    if (!moment.waiting.empty()) {
      const int64_t smallest = *moment.waiting.begin();
      if (smallest == time) {
        moment.waiting.erase(moment.waiting.begin());
        moment.fedBefore = fed;
        next->push_back(std::move(moment));
        return;
      }
      if (smallest < time) return;  // further feeds never make the smallest time larger
    }
    if (fed == fedEnd) return;
    moment.waiting.insert(fedTimes_[fed++ - fedBase_]);
  }
}

bool FrameChecks::Follows(const StampMoment& earlier, const StampMoment& later) const {
  if (earlier.fedBefore > later.fedBefore) return false;
  std::multiset<int64_t> waiting = earlier.waiting;
  for (size_t fed = earlier.fedBefore; fed < later.fedBefore; ++fed)
    waiting.insert(fedTimes_[fed - fedBase_]);
  return waiting == later.waiting;
}

// Feed numbers count from the Reset and are not renumbered, so each moment's fedBefore stays valid
// when the front of the queue goes. With fedBase_ 3 and moments at 5 and 7, two times are dropped
// and fedBase_ becomes 5.
void FrameChecks::ForgetUnreachableFeeds() {
  size_t earliest = fedBase_ + fedTimes_.size();
  for (const StampMoment& moment : moments_) earliest = std::min(earliest, moment.fedBefore);
  fedTimes_.erase(fedTimes_.begin(), fedTimes_.begin() + ptrdiff_t(earliest - fedBase_));
  fedBase_ = earliest;
}

bool FrameChecks::CheckTime(int64_t time, std::string* problem) {
  std::vector<StampMoment> next;
  for (const StampMoment& moment : moments_) NextMoments(moment, time, &next);
  // A rejected time leaves moments_ and lastTime_ as they were; this branch only collects the
  // acceptable times for the message.
  if (next.empty()) {
    std::set<int64_t> possible;
    for (const StampMoment& moment : moments_) {
      if (moment.waiting.empty()) possible.insert(lastTime_);
      std::multiset<int64_t> waiting = moment.waiting;
      for (size_t fed = moment.fedBefore; fed < fedBase_ + fedTimes_.size(); ++fed) {
        waiting.insert(fedTimes_[fed - fedBase_]);
        possible.insert(*waiting.begin());
      }
      if (!moment.waiting.empty()) possible.insert(*moment.waiting.begin());
    }
    *problem = "frame time " + std::to_string(time) + ", expected one of";
    for (int64_t candidate : possible) *problem += " " + std::to_string(candidate);
    if (possible.empty()) *problem += " none";
    return false;
  }
  // Keep each moment once, and none that another one reaches by feeds alone.
  std::vector<bool> redundant(next.size(), false);
  // Equal moments follow each other, so the index breaks the tie and the lowest one stays; without
  // that both would be dropped.
  for (size_t i = 0; i < next.size(); ++i)
    for (size_t j = 0; j < next.size() && !redundant[i]; ++j)
      redundant[i] = j != i && Follows(next[j], next[i]) && !(next[j] == next[i] && j > i);
  std::vector<StampMoment> kept;
  for (size_t i = 0; i < next.size(); ++i)
    if (!redundant[i]) kept.push_back(std::move(next[i]));
  moments_ = std::move(kept);
  lastTime_ = time;
  // Comes last: it reads the new moments_, and the searches above still needed the feeds that it
  // drops.
  ForgetUnreachableFeeds();
  return true;
}

bool FrameChecks::CheckSideData(const DecodedFrame& frame, std::string* problem) {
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
  // The entry is used up even if the frame then fails. With packets 3 and 5 both at time 40, the
  // first frame at 40 must carry 3's side data; a second one finds no entry and must carry that of
  // the latest packet fed.
  if (auto filed = filedIndex_.find(frame.pts); filed != filedIndex_.end()) {
    expectedIndex = filed->second;
    filedIndex_.erase(filed);
  }
  if (!tagged || index != expectedIndex) {
    *problem =
        "frame at time " + std::to_string(frame.pts) + " carries " +
        (tagged ? "packet " + std::to_string(index) + "'s side data" : std::string("no readable side data")) +
        ", expected packet " + std::to_string(expectedIndex) + "'s";
    return false;
  }
  return true;
}

}  // namespace qdxplay
