#include "stream/avc_access_unit_splitter.h"

#include <algorithm>
#include <cstring>

#include "stream/avc_bit_reader.h"
#include "stream/avc_nal_unit.h"
#include "stream/avc_start_code.h"

namespace {

// Bytes of a slice NAL unit after its header that always hold the fields up to
// redundant_pic_cnt of a conforming slice header (at most about 35 bytes before
// emulation prevention); a header not read within them is treated as unreadable.
constexpr size_t kSliceHeaderWindow = 64;
// Most headers fit in far fewer bytes: they are read from this many first.
constexpr size_t kShortSliceHeaderWindow = 16;

// Parameter sets are parsed from at most this many bytes; a PPS with an explicit
// slice-group map for the largest pictures of level 6.2 needs about 53 KiB.
constexpr size_t kMaxParameterSetBytes = 128 * 1024;

bool AllZero(const uint8_t* bytes, size_t size) {
  return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
}

}  // namespace

AvcAccessUnitSplitter::AvcAccessUnitSplitter(size_t maxUnitBytes) : m_maxUnitBytes(maxUnitBytes) {}

void AvcAccessUnitSplitter::Push(const uint8_t* data, size_t size) {
  std::memcpy(PrepareAppend(size), data, size);
  CommitAppend(size);
}

uint8_t* AvcAccessUnitSplitter::PrepareAppend(size_t size) {
  Compact();
  m_appendOffset = m_buffer.size();
  return m_buffer.Grow(size);
}

void AvcAccessUnitSplitter::CommitAppend(size_t count) {
  m_buffer.Shrink(std::min(m_buffer.size(), m_appendOffset + count));
  if (count > 0) m_inputEnded = false;
  Scan();
}

AvcByteSpan AvcAccessUnitSplitter::FrontUnit() const {
  return {m_buffer.data() + m_head, m_unitEnds.front() - m_head};
}

void AvcAccessUnitSplitter::PopUnit() {
  m_head = m_unitEnds.front();
  m_unitEnds.pop_front();
}

void AvcAccessUnitSplitter::EndOfInput() {
  m_inputEnded = true;
  Scan();
}

void AvcAccessUnitSplitter::Scan() {
  for (;;) {
    if (!m_inNalUnit && !BeginFirstNalUnit()) return;
    const size_t end = m_buffer.size();
    if (m_nalHeader >= end) return;  // the header byte has not arrived yet

    size_t one = FindStartCode(m_buffer.data(), m_scanFrom, end);
    const bool ended = one != kNoStartCode;
    // Where the NAL unit ends; the next one takes the zero_byte of a four-byte start code
    // with it. Until its end has been read, up to three zero bytes at the end may yet turn
    // out to begin the next NAL unit: the unit is sure to hold only the bytes before them,
    // and its header and size are judged by those, as they will be once it ends.
    size_t next = end;
    if (ended) {
      next = one - 2;
      if (next - 1 > m_nalHeader && m_buffer[next - 1] == 0) --next;
    } else {
      while (next > m_nalHeader + 1 && end - next < 3 && m_buffer[next - 1] == 0) --next;
    }
    if (!m_nalClassified && !ClassifyNalUnit(next, ended)) {
      m_scanFrom = std::max(m_scanFrom, end);
      return;
    }
    const bool withinBound = next - m_pendingBegin <= m_maxUnitBytes || KeepWithinBound(next);
    if (!ended) {
      m_scanFrom = std::max(m_scanFrom, end);
      if (!withinBound) DropNalUnit(end, false);
      return;
    }
    const size_t sizeBefore = m_buffer.size();
    if (!withinBound) {
      DropNalUnit(next, true);
    } else if (m_nalType == kAvcNalSps || m_nalType == kAvcNalPps ||
               m_nalType == kAvcNalAccessUnitDelimiter) {
      FinishNalUnit(next);
    }
    // Both may have taken the NAL unit's bytes out of the buffer.
    one -= sizeBefore - m_buffer.size();
    next -= sizeBefore - m_buffer.size();
    BeginNalUnit(next, one + 1);
  }
}

bool AvcAccessUnitSplitter::BeginFirstNalUnit() {
  const size_t end = m_buffer.size();
  const size_t one = FindStartCode(m_buffer.data(), std::max(m_scanFrom, m_pendingBegin + 2), end);
  if (one == kNoStartCode) {
    // Keep the last three bytes: they may be the zeros of a four-byte start code whose
    // 01 is still to come.
    if (end - m_pendingBegin > 3) Erase(m_pendingBegin, end - 3);
    m_scanFrom = m_buffer.size();
    return false;
  }
  size_t begin = one - 2;
  if (begin > m_pendingBegin && m_buffer[begin - 1] == 0) --begin;
  const size_t dropped = begin - m_pendingBegin;
  Erase(m_pendingBegin, begin);
  BeginNalUnit(m_pendingBegin, one + 1 - dropped);
  return true;
}

void AvcAccessUnitSplitter::BeginNalUnit(size_t begin, size_t header) {
  m_inNalUnit = true;
  m_nalBegin = begin;
  m_nalHeader = header;
  m_nalClassified = false;
  // The next start code's zeros come after the header byte at the earliest.
  m_scanFrom = header + 3;
}

bool AvcAccessUnitSplitter::ClassifyNalUnit(size_t available, bool ended) {
  const uint8_t headerByte = m_buffer[m_nalHeader];
  m_nalType = AvcNalTypeOf(headerByte);
  if (m_nalType == kAvcNalAccessUnitDelimiter) {
    if (!ClassifyDelimiter(available, ended)) return false;
  } else if (AvcNalBeginsAccessUnit(m_nalType)) {
    if (m_pendingHasVcl) CutAt(m_nalBegin);
  } else if (AvcNalHasSliceHeader(m_nalType)) {
    if (!ReadSlice(headerByte, available - (m_nalHeader + 1), ended)) return false;
  } else if (AvcNalIsVcl(m_nalType)) {
    m_pendingHasVcl = true;  // data partitions B and C follow their partition A
  }
  m_nalClassified = true;
  return true;
}

bool AvcAccessUnitSplitter::ClassifyDelimiter(size_t available, bool ended) {
  if (m_nalBegin > m_pendingBegin) {
    if (m_pendingHasVcl || m_pendingHasDelimiter) {
      CutAt(m_nalBegin);
    } else {
      // Only NAL units without a picture or a delimiter so far, such as the parameter sets that
      // the decoder feeds ahead of the stream's first packet: a delimiter with its
      // primary_pic_type joins them, so that they reach the decoder with the picture that
      // follows, as FFmpeg's parser keeps them. The end-of-stream marker, a delimiter without
      // payload, still completes them; which of the two this is shows at its first payload
      // byte, at the next start code or at the end of the input.
      // (A payload of zeros only is the marker's too: FinishNalUnit drops it as one, which
      // must leave the unit a run of the stream, so it has to begin the unit.)
      const size_t payloadSize = available > m_nalHeader + 1 ? available - (m_nalHeader + 1) : 0;
      const bool hasPayload = !AllZero(m_buffer.data() + m_nalHeader + 1, payloadSize);
      if (!hasPayload && !ended && !m_inputEnded) return false;
      if (!hasPayload) CutAt(m_nalBegin);
    }
  }
  m_pendingHasDelimiter = true;
  return true;
}

bool AvcAccessUnitSplitter::ReadSlice(uint8_t headerByte, size_t payload, bool ended) {
  AvcSliceHeader& last = m_slices[m_lastPrimarySlot];
  AvcSliceHeader& header = m_slices[1 - m_lastPrimarySlot];
  const bool sameParameterSets = m_lastPrimaryGeneration == m_parameterSetGeneration;
  for (size_t window : {kShortSliceHeaderWindow, kSliceHeaderWindow}) {
    const size_t windowSize = std::min(payload, window);
    const uint8_t* bytes = m_buffer.data() + m_nalHeader + 1;
    size_t rbspSize = windowSize;
    uint8_t rbsp[kSliceHeaderWindow];
    if (HasZeroPair(bytes, windowSize)) {
      rbspSize = ExtractRbsp(bytes, windowSize, rbsp);
      bytes = rbsp;
    }
    // Most slices follow one of the same picture with the same fields.
    if (sameParameterSets && HasSameFields(last, headerByte, bytes, rbspSize, &last.firstMbInSlice)) {
      m_pendingHasVcl = true;
      return true;
    }
    ParseSliceHeader(headerByte, bytes, rbspSize, m_parameterSets, &header);
    if (!header.truncated || windowSize == payload) break;
  }
  if (header.truncated && !ended && payload < kSliceHeaderWindow) return false;
  OnSlice();
  return true;
}

void AvcAccessUnitSplitter::OnSlice() {
  const AvcSliceHeader& header = m_slices[1 - m_lastPrimarySlot];
  // Slices of redundant coded pictures belong to the primary picture before them.
  const bool redundant = header.complete && header.redundantPicCnt > 0;
  if (header.identified && !redundant) {
    const AvcSliceHeader& previous = m_slices[m_lastPrimarySlot];
    if (m_pendingHasVcl && previous.identified && StartsNewPrimaryPicture(previous, header))
      CutAt(m_nalBegin);
    m_lastPrimarySlot = 1 - m_lastPrimarySlot;
    m_lastPrimaryGeneration = m_parameterSetGeneration;
  }
  m_pendingHasVcl = true;
}

void AvcAccessUnitSplitter::FinishNalUnit(size_t next) {
  const uint8_t* payload = m_buffer.data() + m_nalHeader + 1;
  const size_t payloadSize = next - (m_nalHeader + 1);
  if (m_nalType == kAvcNalSps || m_nalType == kAvcNalPps) {
    m_rbsp.resize(std::min(payloadSize, kMaxParameterSetBytes));
    const size_t rbspSize = ExtractRbsp(payload, m_rbsp.size(), m_rbsp.data());
    if (m_nalType == kAvcNalSps) {
      if (auto sps = ParseSps(m_rbsp.data(), rbspSize)) m_parameterSets.Store(*sps);
    } else if (auto pps = ParsePps(m_rbsp.data(), rbspSize)) {
      m_parameterSets.Store(*pps);
    }
    ++m_parameterSetGeneration;
  } else if (m_nalType == kAvcNalAccessUnitDelimiter && AllZero(payload, payloadSize)) {
    // An access unit delimiter without primary_pic_type: the end-of-stream marker, always the
    // first NAL unit of the unit being assembled.
    Erase(m_nalBegin, next);
    m_pendingHasDelimiter = false;
  }
}

bool AvcAccessUnitSplitter::KeepWithinBound(size_t nalEnd) {
  if (m_nalBegin > m_pendingBegin) {
    // Hand out what came before; the NAL unit being read begins the next unit.
    CutAt(m_nalBegin);
    m_pendingHasVcl = m_nalClassified && AvcNalIsVcl(m_nalType);
    m_pendingHasDelimiter = m_nalClassified && m_nalType == kAvcNalAccessUnitDelimiter;
  }
  return nalEnd - m_pendingBegin <= m_maxUnitBytes;
}

void AvcAccessUnitSplitter::DropNalUnit(size_t nalEnd, bool ended) {
  m_pendingHasVcl = false;
  if (ended) {
    Erase(m_nalBegin, nalEnd);
    return;
  }
  // Not ended yet: drop it, and the rest of it as it arrives, up to the next start code.
  m_inNalUnit = false;
  m_scanFrom = m_buffer.size();
  BeginFirstNalUnit();
}

void AvcAccessUnitSplitter::CutAt(size_t offset) {
  m_unitEnds.push_back(offset);
  m_pendingBegin = offset;
  m_pendingHasVcl = false;
  m_pendingHasDelimiter = false;
}

void AvcAccessUnitSplitter::Erase(size_t from, size_t to) {
  if (from == to) return;
  m_buffer.Erase(from, to);
  m_discardedBytes += to - from;
  if (m_scanFrom > to) m_scanFrom -= to - from;
}

void AvcAccessUnitSplitter::Compact() {
  // Moving the bytes of the unit being assembled is cheap once every complete unit has
  // been taken; with units still waiting, move only when they fill half the buffer.
  if (m_head == 0 || (!m_unitEnds.empty() && m_head < m_buffer.size() / 2)) return;
  const size_t shift = m_head;
  m_buffer.Erase(0, shift);
  m_head = 0;
  for (size_t& end : m_unitEnds) end -= shift;
  m_pendingBegin -= shift;
  m_scanFrom -= shift;
  if (m_inNalUnit) {
    m_nalBegin -= shift;
    m_nalHeader -= shift;
  }
}
