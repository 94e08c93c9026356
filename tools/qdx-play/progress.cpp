/*
 * Throttles progress lines by a steady clock and closes with a summary, remembering whether a line
 * was printed and whether standard error is a terminal so that the two don't run together.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace qdxplay {

// lastLine_ copies start_, so start_ must stay declared before it; the shared value is what holds
// back the first report for a second.
Progress::Progress() : start_(Clock::now()), lastLine_(start_), terminal_(isatty(STDERR_FILENO) != 0) {}

double Progress::elapsedSeconds() const {
  return std::chrono::duration<double>(Clock::now() - start_).count();
}

void Progress::Update(uint64_t packets, uint64_t frames) {
  const Clock::time_point now = Clock::now();
  if (now - lastLine_ < std::chrono::seconds(1)) return;
  lastLine_ = now;
  const double seconds = elapsedSeconds();
  // On a terminal the line is redrawn in place; in a log each report is a line of its own.
  std::fprintf(stderr, "%sqdx-play: %llu packets, %llu frames, %.0f s%s", terminal_ ? "\r" : "",
               static_cast<unsigned long long>(packets), static_cast<unsigned long long>(frames), seconds,
               terminal_ ? "" : "\n");
  printed_ = true;
}

void Progress::Summary(uint64_t packets, uint64_t frames, const std::string& detail) {
  const double seconds = elapsedSeconds();
  // A redrawn line has no newline of its own, so the summary would otherwise continue on it.
  if (printed_ && terminal_) std::fputc('\n', stderr);
  std::fprintf(stderr, "qdx-play: %llu frames, %llu packets in %.2f s (%.1f fps)%s%s\n",
               static_cast<unsigned long long>(frames), static_cast<unsigned long long>(packets), seconds,
               seconds > 0 ? double(frames) / seconds : 0.0, detail.empty() ? "" : ", ", detail.c_str());
}

}  // namespace qdxplay
