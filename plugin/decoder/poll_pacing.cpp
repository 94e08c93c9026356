#include "decoder/poll_pacing.h"

#include <algorithm>

namespace {

uint32_t MicrosecondsBetween(PollPacing::Clock::time_point from, PollPacing::Clock::time_point to,
                             uint32_t cap) {
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(to - from).count();
  return uint32_t(std::clamp<long long>(us, 0, cap));
}

}  // namespace

uint32_t PollPacing::NextWaitUs(Clock::time_point now) {
  uint32_t wait;
  if (m_emptyQueries == 0) {
    m_stretchStart = now;
    m_growFrom = now + std::chrono::microseconds(std::max(kEvenStretchUs, 2 * m_pictureUs));
    m_stepUs = std::max(kShortestWaitUs, m_pictureUs / 8);
    // A sixteenth past the time learnt: found at once most of the time, late by little.
    wait = m_pictureUs + m_pictureUs / 16;
  } else {
    if (now >= m_growFrom) m_stepUs = std::min(kLongestWaitUs, m_stepUs + m_stepUs / 2);
    wait = m_stepUs;
  }
  ++m_emptyQueries;
  m_lastQuery = now;
  m_lastWaitUs = std::clamp(wait, kShortestWaitUs, kLongestWaitUs);
  return m_lastWaitUs;
}

void PollPacing::OutputTaken(Clock::time_point now) {
  if (m_emptyQueries == 0) return;
  const uint32_t queries = m_emptyQueries;
  m_emptyQueries = 0;
  const uint32_t stretchUs = MicrosecondsBetween(m_stretchStart, now, kLongestWaitUs);
  if (m_pictureUs == 0) {
    // The first picture of a stream also pays for what is done once (surfaces made and
    // touched the first time): half of it is nearer what the next ones take.
    m_pictureUs = std::max(1u, stretchUs / 2);
    return;
  }
  if (queries == 1) {
    // Found by the first wait: ready at some moment before it. Creep towards that moment.
    m_pictureUs = std::min(stretchUs, m_pictureUs - m_pictureUs / 64);
    return;
  }
  // Ready between the last empty query and this one; a wait that ended far later than it
  // was meant to (a busy machine) says only that the picture came after the query.
  const uint32_t readyUs = MicrosecondsBetween(m_stretchStart, m_lastQuery, kLongestWaitUs) +
                           MicrosecondsBetween(m_lastQuery, now, m_lastWaitUs) / 2;
  if (readyUs <= m_pictureUs) {
    m_pictureUs = std::max(1u, readyUs);
    return;
  }
  // Later than learnt: half of the way, but an eighth more at most, so that a picture held
  // back or delayed once does not make the next ones late; a decoder that really slowed
  // down is followed within a few pictures.
  m_pictureUs += std::min((readyUs - m_pictureUs) / 2, std::max(1u, m_pictureUs / 8));
}
