/*
 * Serialises H.264 parameter sets and slices bit by bit, then wraps them as Annex B NAL units.
 * RbspWriter collects the bits; the functions ending in Rbsp write fields in syntax order and
 * close with Finish, and NalUnit adds start code, header byte and escapes. A slice is laid out by
 * the SPS and PPS passed with it, so a stream parses as meant when those same parameter sets are
 * in it. ExpectedStream keeps the joined bytes beside the offsets where units begin, and cuts them
 * apart on request.
 */
#include "avc_stream_builder.h"

namespace avctest {

// Walks from bit count - 1 down to bit 0, so higher bits of value are dropped. A count of 0 writes
// nothing, which Ue(0) relies on for its empty prefix.
void RbspWriter::Bits(uint64_t value, unsigned count) {
  for (unsigned i = count; i-- > 0;) {
    if (bitCount_ % 8 == 0) bytes_.push_back(0);
    if ((value >> i) & 1) bytes_.back() |= uint8_t(0x80 >> (bitCount_ % 8));
    ++bitCount_;
  }
}

void RbspWriter::Ue(uint32_t value) {
  // Widened before adding 1, so that 0xFFFFFFFF does not wrap to 0. Value 3 gives code 4, binary
  // 100, so length is 2 and the bits are 00 100.
  const uint64_t code = uint64_t(value) + 1;
  unsigned length = 0;
  while ((code >> length) > 1) ++length;
  Bits(0, length);
  Bits(code, length + 1);
}

void RbspWriter::Se(int32_t value) {
  // Maps 1, -1, 2, -2 to 1, 2, 3, 4. The 64-bit product keeps 0x7FFFFFFF from overflowing: it
  // becomes 0xFFFFFFFD.
  Ue(value > 0 ? uint32_t(2 * int64_t(value) - 1) : uint32_t(-2 * int64_t(value)));
}

Bytes RbspWriter::Finish() {
  // On a byte boundary this starts a new byte, 0x80. The bits stay in the writer, so a second
  // Finish would append another such byte.
  Flag(true);
  while (bitCount_ % 8 != 0) Flag(false);
  return bytes_;
}

Bytes NalUnit(uint8_t headerByte, const Bytes& rbsp, bool fourByteStartCode) {
  Bytes nal = fourByteStartCode ? Bytes{0, 0, 0, 1} : Bytes{0, 0, 1};
  nal.push_back(headerByte);
  int zeros = 0;
  for (uint8_t byte : rbsp) {
    // A third byte of 0 to 3 after two zeros would look like a start code or an escape. So 00 00
    // 01 becomes 00 00 03 01, and four zeros become 00 00 03 00 00, as the count restarts after
    // the inserted 3.
    if (zeros == 2 && byte <= 3) {
      nal.push_back(3);
      zeros = 0;
    }
    nal.push_back(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  return nal;
}

Bytes SpsRbsp(const SpsFields& sps) {
  RbspWriter w;
  w.Bits(sps.profileIdc, 8);
  w.Bits(0, 8);   // constraint flags
  w.Bits(30, 8);  // level_idc
  w.Ue(sps.id);
  const bool high =
      sps.profileIdc == 100 || sps.profileIdc == 110 || sps.profileIdc == 122 || sps.profileIdc == 244;
  if (high) {
    w.Ue(sps.chromaFormatIdc);
    // SliceRbsp tests separateColourPlane alone, so set it together with a High profile and
    // chromaFormatIdc 3, or the slice carries two bits that the SPS does not announce.
    if (sps.chromaFormatIdc == 3) w.Flag(sps.separateColourPlane);
    w.Ue(0);  // bit_depth_luma_minus8
    w.Ue(0);  // bit_depth_chroma_minus8
    w.Flag(false);
    w.Flag(sps.scalingMatrix);
    if (sps.scalingMatrix) {
      const int lists = sps.chromaFormatIdc != 3 ? 8 : 12;
      for (int i = 0; i < lists; ++i) {
        w.Flag(true);
        // A list of changing values: every delta_scale is read, none ends it early.
        const int size = i < 6 ? 16 : 64;
        // From the standard's starting scale of 8 these deltas give 5, 10, 7, 12 and so on up to
        // 72 after 64 steps, so no scale reaches 0.
        for (int j = 0; j < size; ++j) w.Se(j % 2 ? 5 : -3);
      }
    }
  }
  // Unsigned subtraction: log2MaxFrameNum must be at least 4, as must log2MaxPicOrderCntLsb below.
  w.Ue(sps.log2MaxFrameNum - 4);
  w.Ue(sps.picOrderCntType);
  if (sps.picOrderCntType == 0) {
    w.Ue(sps.log2MaxPicOrderCntLsb - 4);
  } else if (sps.picOrderCntType == 1) {
    w.Flag(sps.deltaPicOrderAlwaysZero);
    w.Se(-1);  // offset_for_non_ref_pic
    w.Se(1);   // offset_for_top_to_bottom_field
    w.Ue(sps.refFramesInPocCycle);
    for (uint32_t i = 0; i < sps.refFramesInPocCycle; ++i) w.Se(2);
  }
  w.Ue(4);  // max_num_ref_frames
  w.Flag(false);
  // 11 by 9 macroblocks, which is the 99 map units that PpsFields has by default.
  w.Ue(10);  // pic_width_in_mbs_minus1
  w.Ue(8);   // pic_height_in_map_units_minus1
  w.Flag(sps.frameMbsOnly);
  if (!sps.frameMbsOnly) w.Flag(false);  // mb_adaptive_frame_field_flag
  w.Flag(true);                          // direct_8x8_inference_flag
  w.Flag(false);                         // frame_cropping_flag
  w.Flag(false);                         // vui_parameters_present_flag
  return w.Finish();
}

Bytes PpsRbsp(const PpsFields& pps) {
  RbspWriter w;
  w.Ue(pps.id);
  w.Ue(pps.spsId);
  w.Flag(false);  // entropy_coding_mode_flag
  w.Flag(pps.bottomFieldPicOrderInFramePresent);
  w.Ue(pps.numSliceGroups - 1);
  if (pps.numSliceGroups > 1) {
    w.Ue(pps.sliceGroupMapType);
    if (pps.sliceGroupMapType == 0) {
      for (uint32_t i = 0; i < pps.numSliceGroups; ++i) w.Ue(40);
    } else if (pps.sliceGroupMapType == 2) {
      // One rectangle fewer than there are groups, since the last group takes what is left over.
      for (uint32_t i = 0; i + 1 < pps.numSliceGroups; ++i) {
        w.Ue(0);
        w.Ue(12);
      }
    } else if (pps.sliceGroupMapType >= 3 && pps.sliceGroupMapType <= 5) {
      w.Flag(true);
      w.Ue(3);
    } else if (pps.sliceGroupMapType == 6) {
      w.Ue(pps.picSizeInMapUnits - 1);
      // The width of one group id, rounded up: 3 or 4 groups take 2 bits, 5 take 3.
      unsigned bits = 0;
      while ((1u << bits) < pps.numSliceGroups) ++bits;
      for (uint32_t i = 0; i < pps.picSizeInMapUnits; ++i) w.Bits(i % pps.numSliceGroups, bits);
    }
  }
  w.Ue(0);  // num_ref_idx_l0_default_active_minus1
  w.Ue(0);  // num_ref_idx_l1_default_active_minus1
  w.Flag(false);
  w.Bits(0, 2);
  w.Se(0);       // pic_init_qp_minus26
  w.Se(0);       // pic_init_qs_minus26
  w.Se(0);       // chroma_qp_index_offset
  w.Flag(true);  // deblocking_filter_control_present_flag
  w.Flag(false);
  w.Flag(pps.redundantPicCntPresent);
  return w.Finish();
}

Bytes SliceRbsp(const SliceFields& slice, const SpsFields& sps, const PpsFields& pps) {
  RbspWriter w;
  w.Ue(slice.firstMbInSlice);
  w.Ue(slice.sliceType);
  w.Ue(slice.ppsId);
  if (sps.separateColourPlane) w.Bits(slice.colourPlaneId, 2);
  // Keeps the low bits: with the default width of 4, frame number 17 is written as 1.
  w.Bits(slice.frameNum, sps.log2MaxFrameNum);
  if (!sps.frameMbsOnly) {
    w.Flag(slice.fieldPic);
    if (slice.fieldPic) w.Flag(slice.bottomField);
  }
  if (slice.nalType == 5) w.Ue(slice.idrPicId);
  if (sps.picOrderCntType == 0) {
    w.Bits(slice.picOrderCntLsb, sps.log2MaxPicOrderCntLsb);
    if (pps.bottomFieldPicOrderInFramePresent && !slice.fieldPic) w.Se(slice.deltaPicOrderCntBottom);
  } else if (sps.picOrderCntType == 1 && !sps.deltaPicOrderAlwaysZero) {
    w.Se(slice.deltaPicOrderCnt[0]);
    if (pps.bottomFieldPicOrderInFramePresent && !slice.fieldPic) w.Se(slice.deltaPicOrderCnt[1]);
  }
  if (pps.redundantPicCntPresent) w.Ue(slice.redundantPicCnt);
  // Made-up slice data: varied, never a start code once emulation prevention is added.
  for (uint32_t i = 0; i < slice.dataBytes; ++i) w.Bits((i * 37 + slice.firstMbInSlice) & 0xFF, 8);
  return w.Finish();
}

Bytes SpsNal(const SpsFields& sps) { return NalUnit(0x67, SpsRbsp(sps)); }
Bytes PpsNal(const PpsFields& pps) { return NalUnit(0x68, PpsRbsp(pps)); }
Bytes SliceNal(const SliceFields& slice, const SpsFields& sps, const PpsFields& pps) {
  // The default slice has nalRefIdc 2 and type 1, giving header byte 0x41.
  return NalUnit(uint8_t(slice.nalRefIdc << 5 | slice.nalType), SliceRbsp(slice, sps, pps));
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes PictureSlice(uint32_t frameNum, uint32_t firstMbInSlice, uint32_t dataBytes) {
  SliceFields slice;
  slice.frameNum = frameNum;
  slice.picOrderCntLsb = 2 * frameNum;
  slice.firstMbInSlice = firstMbInSlice;
  slice.dataBytes = dataBytes;
  return SliceNal(slice, SpsFields(), PpsFields());
}

ExpectedStream& ExpectedStream::NewUnit() {
  // Records the present end of the stream, so call it before the Add that begins the unit. Two
  // calls with no Add between them give an empty unit.
  unitStarts_.push_back(bytes_.size());
  return *this;
}

ExpectedStream& ExpectedStream::Add(const Bytes& nalUnit) {
  bytes_.insert(bytes_.end(), nalUnit.begin(), nalUnit.end());
  return *this;
}

std::vector<Bytes> ExpectedStream::units() const {
  std::vector<Bytes> units;
  for (size_t i = 0; i < unitStarts_.size(); ++i) {
    // A unit runs to the next start, the last one to the end of the stream. Bytes added before the
    // first NewUnit fall in no unit.
    const size_t end = i + 1 < unitStarts_.size() ? unitStarts_[i + 1] : bytes_.size();
    units.emplace_back(bytes_.begin() + std::ptrdiff_t(unitStarts_[i]), bytes_.begin() + std::ptrdiff_t(end));
  }
  return units;
}

}  // namespace avctest
