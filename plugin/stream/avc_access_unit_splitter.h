// Cuts an H.264 Annex B byte stream into access units (ITU-T H.264 clauses 7.4.1.2.3
// and 7.4.1.2.4). Bytes go in as they arrive, cut anywhere; complete access units come
// out in order, each exactly the bytes of its NAL units in start-code form. The units do
// not depend on how the bytes were cut into pushes.
//
// A unit is complete once the start of the next one has been read: its first NAL unit
// header, and for a slice enough of the slice header to compare it with the picture
// before. The first of an SPS, PPS, SEI, access unit delimiter or NAL types 14 to 18
// after a picture's VCL NAL units begins a new unit; so does the first slice of a new
// primary coded picture, and a second delimiter. NAL units without a picture or a
// delimiter stay with the picture that follows them, across its delimiter (as FFmpeg's
// parser keeps them): parameter sets fed ahead of a stream that begins with a delimiter
// reach the decoder with its first picture. The end-of-stream marker, a delimiter without
// payload, completes the unit before it in every case, with or without a picture. Redundant slices, data
// partitions B and C, end of sequence, end of stream, filler and every other type stay in the unit they
// follow.
//
// Where a unit begins: at the zero_byte of a four-byte start code, or at the start
// code itself when no zero precedes it; further zero bytes stay with the unit before.
//
// Bytes that belong to no unit handed out are dropped and counted (DiscardedBytes):
// anything before the first start code, access unit delimiters without payload (the
// decoder's end-of-stream marker 00 00 00 01 09, never handed out), and NAL units that
// alone exceed the bound below.
//
// Memory bound: the unit being assembled holds at most maxUnitBytes bytes (64 MiB by
// default, more than the coded picture buffer of any level but 6.x in the 4:4:4
// profiles can hold). When it would exceed that, it is handed out early, ending before
// the NAL unit being read, which then begins the next unit; a single NAL unit beyond
// the bound is dropped up to the next start code. The buffer holding the unit may grow
// to twice that. Complete units wait for the reader, who decides how many to keep
// (AvcParser takes them one at a time, reading more only when it holds none).
//
// Slices whose parameter sets are unknown (never received, ids out of range, or
// unreadable) are compared by what could be read: pic_parameter_set_id and
// first_mb_in_slice (see StartsNewPrimaryPicture).
//
// Pure C++, no AMF: the decoder reaches it through AvcParser.
// Threading: not thread-safe; one owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "stream/avc_byte_buffer.h"
#include "stream/avc_parameter_sets.h"
#include "stream/avc_slice_header.h"

struct AvcByteSpan {
  const uint8_t* data;
  size_t size;
};

class AvcAccessUnitSplitter {
 public:
  static constexpr size_t kDefaultMaxUnitBytes = size_t(64) << 20;

  explicit AvcAccessUnitSplitter(size_t maxUnitBytes = kDefaultMaxUnitBytes);

  // Appends bytes of the stream and cuts every access unit that they complete.
  void Push(const uint8_t* data, size_t size);
  // The same for a reader that writes in place: room for `size` more bytes, of which
  // CommitAppend then takes the first `count` (count <= size). Nothing else may be
  // called between the two.
  uint8_t* PrepareAppend(size_t size);
  void CommitAppend(size_t count);

  bool HasUnit() const { return !m_unitEnds.empty(); }
  // The oldest complete unit (HasUnit() must hold). The bytes stay valid until the
  // next call of a non-const method.
  AvcByteSpan FrontUnit() const;
  void PopUnit();
  // No bytes follow those appended so far (until more are appended): a delimiter still
  // waiting for its first payload byte is the end-of-stream marker, and completes the unit
  // before it.
  void EndOfInput();

  uint64_t DiscardedBytes() const { return m_discardedBytes; }

 private:
  // Cuts what the bytes appended so far complete.
  void Scan();
  // Before the first start code, or after a NAL unit was dropped: finds the next start
  // code and begins its NAL unit there, dropping the bytes before it.
  bool BeginFirstNalUnit();
  void BeginNalUnit(size_t begin, size_t header);
  // Decides whether the NAL unit being read begins a new access unit. False while a
  // slice header needs more bytes than have arrived.
  bool ClassifyNalUnit(size_t available, bool ended);
  // The same for an access unit delimiter. False while it cannot yet tell a delimiter from
  // the end-of-stream marker.
  bool ClassifyDelimiter(size_t available, bool ended);
  // Reads the header of the slice NAL unit being read (its payload so far `payload`
  // bytes) and decides on it. False while it needs more bytes than have arrived.
  bool ReadSlice(uint8_t headerByte, size_t payload, bool ended);
  // Takes in the slice just parsed into the slot after the last primary slice.
  void OnSlice();
  // The SPS, PPS or access unit delimiter being read ends where the next NAL unit begins.
  void FinishNalUnit(size_t next);
  // Keeps the unit being assembled, which has grown beyond the bound, within it while the
  // NAL unit being read reaches nalEnd: hands out what came before that NAL unit. False
  // when the NAL unit alone is beyond the bound.
  bool KeepWithinBound(size_t nalEnd);
  void DropNalUnit(size_t nalEnd, bool ended);
  void CutAt(size_t offset);
  void Erase(size_t from, size_t to);
  void Compact();

  size_t m_maxUnitBytes;
  AvcByteBuffer m_buffer;
  size_t m_appendOffset = 0;  // where PrepareAppend's room begins
  // Offsets into m_buffer: the oldest unit not yet popped begins at m_head; complete
  // units end at m_unitEnds; the unit being assembled begins at m_pendingBegin.
  size_t m_head = 0;
  std::deque<size_t> m_unitEnds;
  size_t m_pendingBegin = 0;
  bool m_pendingHasVcl = false;
  bool m_pendingHasDelimiter = false;
  bool m_inputEnded = false;

  // The NAL unit being read: its first start-code byte and its header byte.
  bool m_inNalUnit = false;
  size_t m_nalBegin = 0;
  size_t m_nalHeader = 0;
  bool m_nalClassified = false;
  uint8_t m_nalType = 0;
  // Where the search for the next start code goes on (the offset of its 01 byte).
  size_t m_scanFrom = 2;

  AvcParameterSets m_parameterSets;
  // The last primary slice read (not `identified` before the first) and the slot that
  // the next slice is read into; they swap when that slice is primary.
  AvcSliceHeader m_slices[2];
  int m_lastPrimarySlot = 0;
  // Counts the parameter sets received; the last primary slice was read at the count
  // m_lastPrimaryGeneration, and later slices may be compared by their bits only while
  // no parameter set has come since.
  uint64_t m_parameterSetGeneration = 0;
  uint64_t m_lastPrimaryGeneration = 0;
  std::vector<uint8_t> m_rbsp;
  uint64_t m_discardedBytes = 0;
};
