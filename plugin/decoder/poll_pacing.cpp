#include "decoder/poll_pacing.h"

#include <algorithm>

uint32_t CPollPacing::NextWaitUs(Clock::time_point now) {
  uint32_t wait;
  if (m_emptyQueries == 0) {
    m_stretchStart = now;
    // Three quarters: the picture is rarely ready before that, and the short waits after
    // it find it soon after.
    wait = m_typicalStretchUs / 4 * 3;
  } else {
    const uint32_t doublings = std::min<uint32_t>(m_emptyQueries - 1, 16);
    wait = uint32_t(std::min<uint64_t>(uint64_t(kShortestWaitUs) << doublings, kLongestWaitUs));
  }
  ++m_emptyQueries;
  return std::clamp(wait, kShortestWaitUs, kLongestWaitUs);
}

void CPollPacing::OutputTaken(Clock::time_point now) {
  if (m_emptyQueries == 0) return;
  m_emptyQueries = 0;
  const auto stretch = std::chrono::duration_cast<std::chrono::microseconds>(now - m_stretchStart).count();
  const uint32_t stretchUs = uint32_t(std::clamp<long long>(stretch, 0, kLongestWaitUs));
  m_typicalStretchUs = m_typicalStretchUs == 0 ? stretchUs : (m_typicalStretchUs * 3 + stretchUs) / 4;
}
