// How long the output side waits before asking the component again while it holds input
// that it has not answered. The runtime tells nobody when a picture is ready, so the
// worker (and the end-of-stream collection) must ask; asking too late stalls a fast
// decoder, asking too often burns processor time.
//
// A stretch is the run of empty queries between two outputs. Its first wait is most of
// the length that recent stretches had (a decoder's time per picture changes slowly);
// the waits after it start short and double, so that a picture is found within about
// twice the time it took, and a component that keeps something forever (a picture it
// holds back) is asked less and less often, at most every kLongestWaitUs.
//
// Threading: not thread-safe; one user at a time (the worker, or the end-of-stream
// collection while the worker is stopped).
#pragma once

#include <chrono>
#include <cstdint>

class CPollPacing {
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
  uint32_t m_emptyQueries = 0;
  Clock::time_point m_stretchStart;
  uint32_t m_typicalStretchUs = 0;  // a running average of recent stretches
};
