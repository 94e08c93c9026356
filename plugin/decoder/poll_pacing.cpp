#include "decoder/poll_pacing.h"

#include <algorithm>

uint32_t PollPacing::NextWaitUs(Clock::time_point now) {
  uint32_t wait;
  if (m_emptyQueries == 0) {
    m_stretchStart = now;
    m_growFrom = now + std::chrono::microseconds(std::max(kEvenStretchUs, 2 * m_pictureUs));
    m_stepUs = std::max(kShortestWaitUs, m_pictureUs / 4);
    // Three quarters: the picture is rarely ready before that, and the steps after it
    // find it soon after.
    wait = m_pictureUs / 4 * 3;
  } else {
    if (now >= m_growFrom) m_stepUs = std::min(kLongestWaitUs, m_stepUs + m_stepUs / 2);
    wait = m_stepUs;
  }
  ++m_emptyQueries;
  return std::clamp(wait, kShortestWaitUs, kLongestWaitUs);
}

void PollPacing::OutputTaken(Clock::time_point now) {
  if (m_emptyQueries == 0) return;
  m_emptyQueries = 0;
  const auto stretch = std::chrono::duration_cast<std::chrono::microseconds>(now - m_stretchStart).count();
  const uint32_t stretchUs = uint32_t(std::clamp<long long>(stretch, 0, kLongestWaitUs));
  if (m_pictureUs == 0) {
    // The first picture of a stream also pays for what is done once (surfaces made and
    // touched the first time): half of it is nearer what the next ones take.
    m_pictureUs = stretchUs / 2;
  } else if (stretchUs < m_pictureUs) {
    m_pictureUs = stretchUs;
  } else {
    m_pictureUs = (m_pictureUs * 3 + stretchUs) / 4;
  }
}
