// How long the output side waits before asking the component again while it holds input
// that it has not answered. The runtime tells nobody when a picture is ready, so the
// worker (and the end-of-stream collection) must ask; asking too late stalls a fast
// decoder and delays the frame, asking too often burns processor time.
//
// A stretch is the run of empty queries between two outputs. Its first wait is most of
// what a picture took lately (a decoder's time per picture changes slowly). The waits
// after it are short steps, a quarter of that time (kShortestWaitUs at least), so that a
// picture is found soon after it is ready, also the first of a stream, whose time is not
// known yet. Once a stretch has lasted twice what a picture took (kEvenStretchUs at least),
// each step grows by half, so that a component that keeps something for long (a picture
// it holds back, an input that gives none) is asked less and less often, at most every
// kLongestWaitUs.
//
// What a picture took is learnt from the stretches: the first counts half, a shorter one is
// believed at once (the first wait then shrinks until it falls short again), a longer one
// moves it a quarter of the way, so that one slow picture does not make the next ones late.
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
  // How long a stretch at least takes even steps before they begin to grow.
  static constexpr uint32_t kEvenStretchUs = 5000;

  uint32_t m_emptyQueries = 0;
  uint32_t m_stepUs = kShortestWaitUs;  // the current short step of this stretch
  Clock::time_point m_stretchStart;
  Clock::time_point m_growFrom;  // when this stretch's steps begin to grow
  uint32_t m_pictureUs = 0;      // what a picture took lately; 0 before the first one
};
