// How long the output side waits before asking the component again while it holds input
// that it has not answered. The runtime tells nobody when a picture is ready, so the
// worker (and the end-of-stream collection) must ask; asking too late stalls a fast
// decoder and delays the frame, asking too early costs a wake-up that finds nothing (a
// sleep and a wake cost a thread more than copying a small picture).
//
// A stretch is the run of empty queries between two outputs. Its first wait aims just past
// the moment when the picture should be ready, by what a picture took lately (a decoder's
// time per picture changes slowly), so that one wake-up a picture is the rule. A wait that
// finds nothing is followed by short steps, an eighth of that time (kShortestWaitUs at
// least), so that a picture is found soon after it is ready, also the first of a stream,
// whose time is not known yet. Once a stretch has lasted twice what a picture took
// (kEvenStretchUs at least), each step grows by half, so that a component that keeps
// something for long (a picture it holds back, an input that gives none) is asked less
// and less often, at most every kLongestWaitUs.
//
// What a picture took is learnt from each stretch:
// - A picture found by the first wait was ready at some moment before it: the time is taken
//   a sixty-fourth shorter (or what had passed, when that is less), faster after a run of
//   such pictures, since a time learnt far too long (after a slow first picture) shows no
//   misses. The first wait so creeps towards the moment the picture comes, and so also
//   learns how late the timer ends its waits.
// - One found by a later step was ready between the last two queries, at their midpoint.
//   The time moves half of the way there, by a sixteenth at most. Creeping by a sixty-fourth
//   and rising by a sixteenth, it settles where about one picture in five is later than the
//   first wait: what a picture usually takes.
// - One that took more than twice the time learnt was held back or delayed; it adds only a
//   creep's step, so that such pictures now and then do not make the others late. Two such
//   in a row say the time learnt is too short, and the second counts as any later picture.
// The first picture of a stream counts half.
//
// Threading: not thread-safe; one user at a time (the worker, or the end-of-stream
// collection while the worker is stopped).
#pragma once

#include <chrono>
#include <cstdint>

class PollPacing {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr uint32_t kShortestWaitUs = 100;
  static constexpr uint32_t kLongestWaitUs = 30000;

  // The wait after an empty query at `now`, in microseconds.
  uint32_t NextWaitUs(Clock::time_point now);
  // An output came at `now`: the stretch, if any, ends and is learnt.
  void OutputTaken(Clock::time_point now);
  // The component holds nothing any more: the stretch ends unlearnt.
  void Forget() { m_emptyQueries = 0; }

 private:
  // The creep after a picture found by the first wait, and the most a later one adds: the
  // first wait settles where one picture in kCreepFraction / kRiseFraction + 1 is later.
  static constexpr uint32_t kCreepFraction = 64;
  static constexpr uint32_t kRiseFraction = 16;
  // After this many pictures in a row found by the first wait the creep doubles, and again
  // after as many more, up to kMostHastening doublings.
  static constexpr uint32_t kRunBeforeHastening = 4;
  static constexpr uint32_t kMostHastening = 3;
  // How long a stretch at least takes even steps before they begin to grow.
  static constexpr uint32_t kEvenStretchUs = 5000;

  uint32_t m_emptyQueries = 0;
  uint32_t m_stepUs = kShortestWaitUs;  // the current short step of this stretch
  Clock::time_point m_stretchStart;
  Clock::time_point m_lastQuery;     // the last empty query of this stretch
  Clock::time_point m_growFrom;      // when this stretch's steps begin to grow
  uint32_t m_pictureUs = 0;          // what a picture took lately; 0 before the first one
  uint32_t m_foundAtOnceInARow = 0;  // since the last miss that was not held back
  uint32_t m_heldBackInARow = 0;     // pictures that took more than twice the time learnt
};
