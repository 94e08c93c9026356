// The start of an H.264 slice header (clause 7.3.3), read up to redundant_pic_cnt: the
// fields by which clause 7.4.1.2.4 tells the first VCL NAL unit of a new primary coded
// picture, and the comparison itself.
//
// Threading: plain values and pure functions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "stream/avc_parameter_sets.h"

struct AvcSliceHeader {
  // first_mb_in_slice, slice_type and pic_parameter_set_id were read.
  bool identified = false;
  // Every field below was read: the PPS and its SPS were known and the data held them.
  bool complete = false;
  // The data ended before the fields that were wanted; more bytes of the same NAL unit
  // might complete them.
  bool truncated = false;

  uint32_t nalRefIdc = 0;
  bool idrPic = false;  // IdrPicFlag: nal_unit_type 5
  uint32_t firstMbInSlice = 0;
  uint32_t sliceType = 0;
  uint32_t ppsId = 0;

  uint32_t frameNum = 0;
  bool fieldPic = false;
  bool bottomField = false;
  uint32_t idrPicId = 0;
  uint32_t picOrderCntType = 0;
  uint32_t picOrderCntLsb = 0;
  int32_t deltaPicOrderCntBottom = 0;    // inferred 0 when absent
  int32_t deltaPicOrderCnt[2] = {0, 0};  // inferred 0 when absent
  uint32_t redundantPicCnt = 0;          // inferred 0 when absent

  // For complete headers whose bits from slice_type to redundant_pic_cnt number at most
  // 64: those bits, for HasSameFields. fieldBitCount 0 when not recorded.
  uint8_t nalHeaderByte = 0;
  uint32_t fieldBitCount = 0;
  uint64_t fieldBits = 0;
};

// Reads the header of a slice NAL unit (nal_unit_type 1, 2 or 5) from the RBSP that
// follows its NAL header byte, into *header (every field is written).
void ParseSliceHeader(uint8_t nalHeaderByte, const uint8_t* rbsp, size_t size,
                      const AvcParameterSets& parameterSets, AvcSliceHeader* header);

// The quick way to read a slice of the same picture as `previous`: true when the slice
// has the same NAL header byte and, after its first_mb_in_slice, the same field bits as
// previous recorded. Read under the same parameter sets, its header then equals previous
// but for first_mb_in_slice, which is stored in *firstMbInSlice. False otherwise, or
// when the data ends too early to tell: then parse it.
bool HasSameFields(const AvcSliceHeader& previous, uint8_t nalHeaderByte, const uint8_t* rbsp, size_t size,
                   uint32_t* firstMbInSlice);

// Whether `current`, the next primary slice after `previous` in decoding order, is the
// first VCL NAL unit of a new primary coded picture. With both headers complete this
// is clause 7.4.1.2.4. When either lacks its parameter sets, the fields that could be
// read decide: a different pic_parameter_set_id, or a first_mb_in_slice that does not
// advance, begins a new picture.
bool StartsNewPrimaryPicture(const AvcSliceHeader& previous, const AvcSliceHeader& current);
