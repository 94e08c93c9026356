// Progress of a long run on standard error, at most once a second and only once the run has
// lasted a second, and the closing summary line.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace qdxplay {

class Progress {
 public:
  Progress();
  // Called as often as convenient; prints only when a second has passed since the last line.
  void Update(uint64_t packets, uint64_t frames);
  // "qdx-play: 300 frames, 300 packets in 1.25 s (240.0 fps)" and what `detail` adds.
  void Summary(uint64_t packets, uint64_t frames, const std::string& detail);
  double elapsedSeconds() const;

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point start_;
  Clock::time_point lastLine_;
  bool terminal_;
  bool printed_ = false;
};

}  // namespace qdxplay
