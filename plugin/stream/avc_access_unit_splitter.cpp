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

AvcAccessUnitSplitter::AvcAccessUnitSplitter(size_t maxUnitBytes) : maxUnitBytes_(maxUnitBytes) {}

void AvcAccessUnitSplitter::Push(const uint8_t* data, size_t size) {
  std::memcpy(PrepareAppend(size), data, size);
  CommitAppend(size);
}

uint8_t* AvcAccessUnitSplitter::PrepareAppend(size_t size) {
  Compact();
  appendOffset_ = buffer_.size();
  return buffer_.Grow(size);
}

void AvcAccessUnitSplitter::CommitAppend(size_t count) {
  buffer_.Shrink(std::min(buffer_.size(), appendOffset_ + count));
  if (count > 0) inputEnded_ = false;
  Scan();
}

AvcByteSpan AvcAccessUnitSplitter::FrontUnit() const {
  return {buffer_.data() + head_, unitEnds_.front() - head_};
}

void AvcAccessUnitSplitter::PopUnit() {
  head_ = unitEnds_.front();
  unitEnds_.pop_front();
}

void AvcAccessUnitSplitter::EndOfInput() {
  inputEnded_ = true;
  Scan();
}

void AvcAccessUnitSplitter::Scan() {
  for (;;) {
    if (!inNalUnit_ && !BeginFirstNalUnit()) return;
    const size_t end = buffer_.size();
    if (nalHeader_ >= end) return;  // the header byte has not arrived yet

    size_t one = FindStartCode(buffer_.data(), scanFrom_, end);
    const bool ended = one != kNoStartCode;
    // Where the NAL unit ends; the next one takes the zero_byte of a four-byte start code
    // with it. Until its end has been read, up to three zero bytes at the end may yet turn
    // out to begin the next NAL unit: the unit is sure to hold only the bytes before them,
    // and its header and size are judged by those, as they will be once it ends.
    size_t next = end;
    if (ended) {
      next = one - 2;
      if (next - 1 > nalHeader_ && buffer_[next - 1] == 0) --next;
    } else {
      while (next > nalHeader_ + 1 && end - next < 3 && buffer_[next - 1] == 0) --next;
    }
    if (!nalClassified_ && !ClassifyNalUnit(next, ended)) {
      scanFrom_ = std::max(scanFrom_, end);
      return;
    }
    const bool withinBound = next - pendingBegin_ <= maxUnitBytes_ || KeepWithinBound(next);
    if (!ended) {
      scanFrom_ = std::max(scanFrom_, end);
      if (!withinBound) DropNalUnit(end, false);
      return;
    }
    const size_t sizeBefore = buffer_.size();
    if (!withinBound) {
      DropNalUnit(next, true);
    } else if (nalType_ == kAvcNalSps || nalType_ == kAvcNalPps || nalType_ == kAvcNalAccessUnitDelimiter) {
      FinishNalUnit(next);
    }
    // Both may have taken the NAL unit's bytes out of the buffer.
    one -= sizeBefore - buffer_.size();
    next -= sizeBefore - buffer_.size();
    BeginNalUnit(next, one + 1);
  }
}

bool AvcAccessUnitSplitter::BeginFirstNalUnit() {
  const size_t end = buffer_.size();
  const size_t one = FindStartCode(buffer_.data(), std::max(scanFrom_, pendingBegin_ + 2), end);
  if (one == kNoStartCode) {
    // Keep the last three bytes: they may be the zeros of a four-byte start code whose
    // 01 is still to come.
    if (end - pendingBegin_ > 3) Erase(pendingBegin_, end - 3);
    scanFrom_ = buffer_.size();
    return false;
  }
  size_t begin = one - 2;
  if (begin > pendingBegin_ && buffer_[begin - 1] == 0) --begin;
  const size_t dropped = begin - pendingBegin_;
  Erase(pendingBegin_, begin);
  BeginNalUnit(pendingBegin_, one + 1 - dropped);
  return true;
}

void AvcAccessUnitSplitter::BeginNalUnit(size_t begin, size_t header) {
  inNalUnit_ = true;
  nalBegin_ = begin;
  nalHeader_ = header;
  nalClassified_ = false;
  // The next start code's zeros come after the header byte at the earliest.
  scanFrom_ = header + 3;
}

bool AvcAccessUnitSplitter::ClassifyNalUnit(size_t available, bool ended) {
  const uint8_t headerByte = buffer_[nalHeader_];
  nalType_ = AvcNalTypeOf(headerByte);
  if (nalType_ == kAvcNalAccessUnitDelimiter) {
    if (!ClassifyDelimiter(available, ended)) return false;
  } else if (AvcNalBeginsAccessUnit(nalType_)) {
    if (pendingHasVcl_) CutAt(nalBegin_);
  } else if (AvcNalHasSliceHeader(nalType_)) {
    if (!ReadSlice(headerByte, available - (nalHeader_ + 1), ended)) return false;
  } else if (AvcNalIsVcl(nalType_)) {
    pendingHasVcl_ = true;  // data partitions B and C follow their partition A
  }
  nalClassified_ = true;
  return true;
}

bool AvcAccessUnitSplitter::ClassifyDelimiter(size_t available, bool ended) {
  if (nalBegin_ > pendingBegin_) {
    if (pendingHasVcl_ || pendingHasDelimiter_) {
      CutAt(nalBegin_);
    } else {
      // Only NAL units without a picture or a delimiter so far, such as the parameter sets that
      // the decoder feeds ahead of the stream's first packet: a delimiter with its
      // primary_pic_type joins them, so that they reach the decoder with the picture that
      // follows, as FFmpeg's parser keeps them. The end-of-stream marker, a delimiter without
      // payload, still completes them; which of the two this is shows at its first payload
      // byte, at the next start code or at the end of the input.
      // (A payload of zeros only is the marker's too: FinishNalUnit drops it as one, which
      // must leave the unit a run of the stream, so it has to begin the unit.)
      const size_t payloadSize = available > nalHeader_ + 1 ? available - (nalHeader_ + 1) : 0;
      const bool hasPayload = !AllZero(buffer_.data() + nalHeader_ + 1, payloadSize);
      if (!hasPayload && !ended && !inputEnded_) return false;
      if (!hasPayload) CutAt(nalBegin_);
    }
  }
  pendingHasDelimiter_ = true;
  return true;
}

bool AvcAccessUnitSplitter::ReadSlice(uint8_t headerByte, size_t payload, bool ended) {
  AvcSliceHeader& last = slices_[lastPrimarySlot_];
  AvcSliceHeader& header = slices_[1 - lastPrimarySlot_];
  const bool sameParameterSets = lastPrimaryGeneration_ == parameterSetGeneration_;
  for (size_t window : {kShortSliceHeaderWindow, kSliceHeaderWindow}) {
    const size_t windowSize = std::min(payload, window);
    const uint8_t* bytes = buffer_.data() + nalHeader_ + 1;
    size_t rbspSize = windowSize;
    uint8_t rbsp[kSliceHeaderWindow];
    if (HasZeroPair(bytes, windowSize)) {
      rbspSize = ExtractRbsp(bytes, windowSize, rbsp);
      bytes = rbsp;
    }
    // Most slices follow one of the same picture with the same fields.
    if (sameParameterSets && HasSameFields(last, headerByte, bytes, rbspSize, &last.firstMbInSlice)) {
      pendingHasVcl_ = true;
      return true;
    }
    ParseSliceHeader(headerByte, bytes, rbspSize, parameterSets_, &header);
    if (!header.truncated || windowSize == payload) break;
  }
  if (header.truncated && !ended && payload < kSliceHeaderWindow) return false;
  OnSlice();
  return true;
}

void AvcAccessUnitSplitter::OnSlice() {
  const AvcSliceHeader& header = slices_[1 - lastPrimarySlot_];
  // Slices of redundant coded pictures belong to the primary picture before them.
  const bool redundant = header.complete && header.redundantPicCnt > 0;
  if (header.identified && !redundant) {
    const AvcSliceHeader& previous = slices_[lastPrimarySlot_];
    if (pendingHasVcl_ && previous.identified && StartsNewPrimaryPicture(previous, header)) CutAt(nalBegin_);
    lastPrimarySlot_ = 1 - lastPrimarySlot_;
    lastPrimaryGeneration_ = parameterSetGeneration_;
  }
  pendingHasVcl_ = true;
}

void AvcAccessUnitSplitter::FinishNalUnit(size_t next) {
  const uint8_t* payload = buffer_.data() + nalHeader_ + 1;
  const size_t payloadSize = next - (nalHeader_ + 1);
  if (nalType_ == kAvcNalSps || nalType_ == kAvcNalPps) {
    rbsp_.resize(std::min(payloadSize, kMaxParameterSetBytes));
    const size_t rbspSize = ExtractRbsp(payload, rbsp_.size(), rbsp_.data());
    if (nalType_ == kAvcNalSps) {
      if (auto sps = ParseSps(rbsp_.data(), rbspSize)) parameterSets_.Store(*sps);
    } else if (auto pps = ParsePps(rbsp_.data(), rbspSize)) {
      parameterSets_.Store(*pps);
    }
    ++parameterSetGeneration_;
  } else if (nalType_ == kAvcNalAccessUnitDelimiter && AllZero(payload, payloadSize)) {
    // An access unit delimiter without primary_pic_type: the end-of-stream marker, always the
    // first NAL unit of the unit being assembled.
    Erase(nalBegin_, next);
    pendingHasDelimiter_ = false;
  }
}

bool AvcAccessUnitSplitter::KeepWithinBound(size_t nalEnd) {
  if (nalBegin_ > pendingBegin_) {
    // Hand out what came before; the NAL unit being read begins the next unit.
    CutAt(nalBegin_);
    pendingHasVcl_ = nalClassified_ && AvcNalIsVcl(nalType_);
    pendingHasDelimiter_ = nalClassified_ && nalType_ == kAvcNalAccessUnitDelimiter;
  }
  return nalEnd - pendingBegin_ <= maxUnitBytes_;
}

void AvcAccessUnitSplitter::DropNalUnit(size_t nalEnd, bool ended) {
  pendingHasVcl_ = false;
  if (ended) {
    Erase(nalBegin_, nalEnd);
    return;
  }
  // Not ended yet: drop it, and the rest of it as it arrives, up to the next start code.
  inNalUnit_ = false;
  scanFrom_ = buffer_.size();
  BeginFirstNalUnit();
}

void AvcAccessUnitSplitter::CutAt(size_t offset) {
  unitEnds_.push_back(offset);
  pendingBegin_ = offset;
  pendingHasVcl_ = false;
  pendingHasDelimiter_ = false;
}

void AvcAccessUnitSplitter::Erase(size_t from, size_t to) {
  if (from == to) return;
  buffer_.Erase(from, to);
  discardedBytes_ += to - from;
  if (scanFrom_ > to) scanFrom_ -= to - from;
}

void AvcAccessUnitSplitter::Compact() {
  // Moving the bytes of the unit being assembled is cheap once every complete unit has
  // been taken; with units still waiting, move only when they fill half the buffer.
  if (head_ == 0 || (!unitEnds_.empty() && head_ < buffer_.size() / 2)) return;
  const size_t shift = head_;
  buffer_.Erase(0, shift);
  head_ = 0;
  for (size_t& end : unitEnds_) end -= shift;
  pendingBegin_ -= shift;
  scanFrom_ -= shift;
  if (inNalUnit_) {
    nalBegin_ -= shift;
    nalHeader_ -= shift;
  }
}
