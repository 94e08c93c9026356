// H.264 NAL unit types (Table 7-1) and how each takes part in access-unit splitting
// (clause 7.4.1.2.3).
#pragma once

#include <cstdint>

enum AvcNalType : uint8_t {
  kAvcNalSlice = 1,
  kAvcNalSlicePartitionA = 2,
  kAvcNalSlicePartitionB = 3,
  kAvcNalSlicePartitionC = 4,
  kAvcNalIdrSlice = 5,
  kAvcNalSei = 6,
  kAvcNalSps = 7,
  kAvcNalPps = 8,
  kAvcNalAccessUnitDelimiter = 9,
  kAvcNalEndOfSequence = 10,
  kAvcNalEndOfStream = 11,
};

inline uint8_t AvcNalTypeOf(uint8_t nalHeaderByte) { return nalHeaderByte & 0x1F; }

// Slices and slice data partition A: they carry a slice header.
inline bool AvcNalHasSliceHeader(uint8_t type) {
  return type == kAvcNalSlice || type == kAvcNalSlicePartitionA || type == kAvcNalIdrSlice;
}

// Coded slice data of the primary or a redundant picture (types 1 to 5).
inline bool AvcNalIsVcl(uint8_t type) { return type >= kAvcNalSlice && type <= kAvcNalIdrSlice; }

// Types of which the first after a picture's last VCL NAL unit begins a new access
// unit: SEI, SPS, PPS, access unit delimiter, and 14 to 18.
inline bool AvcNalBeginsAccessUnit(uint8_t type) {
  return (type >= kAvcNalSei && type <= kAvcNalAccessUnitDelimiter) || (type >= 14 && type <= 18);
}
