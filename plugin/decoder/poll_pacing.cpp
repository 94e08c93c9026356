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
  return std::clamp(wait, kShortestWaitUs, kLongestWaitUs);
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
    // Found by the first wait: ready at some moment before it. Creep towards that moment,
    // faster after a run of such pictures (the time learnt may be far too long, after a slow
    // first picture, and only misses would tell), but not below the shortest wait, which
    // the first wait is at least anyway.
    ++m_foundAtOnceInARow;
    m_heldBackInARow = 0;
    const uint32_t hastening = std::min(kMostHastening, m_foundAtOnceInARow / kRunBeforeHastening);
    const uint32_t crept = m_pictureUs - std::min(m_pictureUs, m_pictureUs / kCreepFraction << hastening);
    m_pictureUs = std::max(std::min(stretchUs, crept), std::min(m_pictureUs, kShortestWaitUs));
    return;
  }
  // Ready between the last empty query and this one.
  const uint32_t readyUs = MicrosecondsBetween(m_stretchStart, m_lastQuery, kLongestWaitUs) +
                           MicrosecondsBetween(m_lastQuery, now, kLongestWaitUs) / 2;
  if (readyUs > 2 * m_pictureUs && ++m_heldBackInARow < 2) {
    // Held back or delayed, it seems: says little of the pictures around it, and must not
    // make them late; it adds a creep's step. A second such picture in a row says that the
    // time learnt is too short, and it counts as any later one.
    m_pictureUs += std::max(1u, m_pictureUs / kCreepFraction);
    return;
  }
  m_foundAtOnceInARow = 0;
  if (readyUs <= 2 * m_pictureUs) m_heldBackInARow = 0;
  if (readyUs <= m_pictureUs) {
    m_pictureUs = std::max(1u, readyUs);
    return;
  }
  // Later than learnt: half of the way, a sixteenth more at most, so that the first wait
  // settles where a few pictures are later than it, not the slowest; but a quarter of the
  // shortest wait at least, as smaller steps drown in how unevenly timers end.
  m_pictureUs +=
      std::min((readyUs - m_pictureUs) / 2, std::max(kShortestWaitUs / 4, m_pictureUs / kRiseFraction));
}
