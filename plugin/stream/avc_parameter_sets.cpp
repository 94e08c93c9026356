/*
 * Reads H.264 sequence and picture parameter sets just far enough to learn which optional fields a
 * slice header has and how wide they are. The syntax holds no offsets, so each element ahead of a
 * wanted one must be consumed in order, even when its value is dropped. Both parsers fill a local
 * struct and return it only after a last reader.Ok(), so the caller gets a whole set or nothing.
 * Ids are range-checked here because AvcParameterSets::Store indexes its arrays with them
 * unchecked.
 */
#include "stream/avc_parameter_sets.h"

#include <cassert>

#include "stream/avc_bit_reader.h"

namespace {

// Profiles whose SPS carries chroma_format_idc, bit depths and scaling matrices
// (clause 7.3.2.1.1): High, High 10, High 4:2:2, High 4:4:4 Predictive, CAVLC 4:4:4
// Intra, the scalable and multiview High profiles.
bool HasChromaFormatFields(uint32_t profileIdc) {
  switch (profileIdc) {
    // clang-format off
    case 100: case 110: case 122: case 244: case 44: case 83: case 86:
    case 118: case 128: case 138: case 139: case 134: case 135:
      // clang-format on
      return true;
    default:
      return false;
  }
}

// scaling_list() of clause 7.3.2.1.1.1, read only to get past it. False when a
// delta_scale is out of its range.
bool SkipScalingList(AvcBitReader& reader, int sizeOfScalingList) {
  int lastScale = 8;
  int nextScale = 8;
  for (int j = 0; j < sizeOfScalingList && reader.Ok(); ++j) {
    // Once nextScale is 0 the stream holds no more deltas for this list, and reading on would eat
    // bits of the next element. A first delta of -8 gives (8 - 8 + 256) % 256 = 0, so the
    // remaining 15 or 63 entries consume nothing.
    if (nextScale != 0) {
      const int32_t deltaScale = reader.ReadSe();
      if (deltaScale < -128 || deltaScale > 127) return false;
      // lastScale stays within 1..255, so with the delta in range the sum is at least 1 - 128 +
      // 256 = 129 and the remainder cannot be negative.
      nextScale = (lastScale + deltaScale + 256) % 256;
    }
    lastScale = nextScale == 0 ? lastScale : nextScale;
  }
  // Also reached when the data ran out in mid-list; the reader.Ok() at the end of ParseSps turns
  // that into a failure.
  return true;
}

// Ceil(Log2(n)) for 1 <= n <= 8: the width of slice_group_id.
unsigned CeilLog2(uint32_t n) {
  // Rounds up to whole bits: for n = 5, 1 << 2 is 4 and still too small, so the result is 3; for n
  // = 1 it is 0.
  assert(n >= 1 && n <= 8);
  unsigned bits = 0;
  while ((uint32_t(1) << bits) < n) ++bits;
  return bits;
}

}  // namespace

std::optional<AvcSps> ParseSps(const uint8_t* rbsp, size_t size) {
  AvcBitReader reader(rbsp, size);
  AvcSps sps;
  const uint32_t profileIdc = reader.ReadBits(8);
  reader.SkipBits(16);  // constraint_set flags, reserved_zero_2bits, level_idc
  sps.id = reader.ReadUe();
  if (!reader.Ok() || sps.id > 31) return std::nullopt;

  if (HasChromaFormatFields(profileIdc)) {
    const uint32_t chromaFormatIdc = reader.ReadUe();
    if (chromaFormatIdc > 3) return std::nullopt;
    if (chromaFormatIdc == 3) sps.separateColourPlane = reader.ReadFlag();
    const uint32_t bitDepthLumaMinus8 = reader.ReadUe();
    const uint32_t bitDepthChromaMinus8 = reader.ReadUe();
    if (bitDepthLumaMinus8 > 6 || bitDepthChromaMinus8 > 6) return std::nullopt;
    reader.SkipBits(1);       // qpprime_y_zero_transform_bypass_flag
    if (reader.ReadFlag()) {  // seq_scaling_matrix_present_flag
      // The first six lists are 4x4 with 16 entries, the rest 8x8 with 64: two of those normally,
      // six for 4:4:4.
      const int lists = chromaFormatIdc != 3 ? 8 : 12;
      for (int i = 0; i < lists; ++i) {
        if (reader.ReadFlag() && !SkipScalingList(reader, i < 6 ? 16 : 64)) return std::nullopt;
      }
    }
  }

  const uint32_t log2MaxFrameNumMinus4 = reader.ReadUe();
  // Keeps the width within 4..16 bits; ParseSliceHeader reads frame_num with exactly this many.
  if (log2MaxFrameNumMinus4 > 12) return std::nullopt;
  sps.log2MaxFrameNum = log2MaxFrameNumMinus4 + 4;

  sps.picOrderCntType = reader.ReadUe();
  if (sps.picOrderCntType == 0) {
    const uint32_t log2MaxPocLsbMinus4 = reader.ReadUe();
    if (log2MaxPocLsbMinus4 > 12) return std::nullopt;
    sps.log2MaxPicOrderCntLsb = log2MaxPocLsbMinus4 + 4;
  } else if (sps.picOrderCntType == 1) {
    sps.deltaPicOrderAlwaysZero = reader.ReadFlag();
    reader.ReadSe();  // offset_for_non_ref_pic
    reader.ReadSe();  // offset_for_top_to_bottom_field
    const uint32_t cycleLength = reader.ReadUe();
    // Bounds the loop below, whose count comes straight from the stream.
    if (cycleLength > 255) return std::nullopt;
    for (uint32_t i = 0; i < cycleLength && reader.Ok(); ++i) reader.ReadSe();  // offset_for_ref_frame
  } else if (sps.picOrderCntType != 2) {
    return std::nullopt;
  }

  reader.ReadUe();     // max_num_ref_frames
  reader.SkipBits(1);  // gaps_in_frame_num_value_allowed_flag
  reader.ReadUe();     // pic_width_in_mbs_minus1
  reader.ReadUe();     // pic_height_in_map_units_minus1
  sps.frameMbsOnly = reader.ReadFlag();
  if (!reader.Ok()) return std::nullopt;
  return sps;
}

std::optional<AvcPps> ParsePps(const uint8_t* rbsp, size_t size) {
  AvcBitReader reader(rbsp, size);
  AvcPps pps;
  pps.id = reader.ReadUe();
  pps.spsId = reader.ReadUe();
  if (!reader.Ok() || pps.id > 255 || pps.spsId > 31) return std::nullopt;
  reader.SkipBits(1);  // entropy_coding_mode_flag
  pps.bottomFieldPicOrderInFramePresent = reader.ReadFlag();

  const uint32_t numSliceGroupsMinus1 = reader.ReadUe();
  // At most 8 slice groups, which is also the largest argument CeilLog2 accepts.
  if (numSliceGroupsMinus1 > 7) return std::nullopt;
  if (numSliceGroupsMinus1 > 0) {
    const uint32_t mapType = reader.ReadUe();
    if (mapType == 0) {
      for (uint32_t group = 0; group <= numSliceGroupsMinus1; ++group) reader.ReadUe();  // run_length_minus1
    } else if (mapType == 2) {
      // One rectangle fewer than there are groups, since the last group takes whatever the
      // rectangles leave. Type 0 above has a run length for every group, and type 1 carries no
      // data, so it matches no branch.
      for (uint32_t group = 0; group < numSliceGroupsMinus1; ++group) {
        reader.ReadUe();  // top_left
        reader.ReadUe();  // bottom_right
      }
    } else if (mapType >= 3 && mapType <= 5) {
      reader.SkipBits(1);  // slice_group_change_direction_flag
      reader.ReadUe();     // slice_group_change_rate_minus1
    } else if (mapType == 6) {
      // Widened before adding 1 so that a value of 0xFFFFFFFF does not wrap to 0. With 3 groups
      // and 99 map units, each id takes 2 bits and 198 bits are skipped.
      const uint64_t mapUnits = uint64_t(reader.ReadUe()) + 1;         // pic_size_in_map_units_minus1 + 1
      reader.SkipBits(mapUnits * CeilLog2(numSliceGroupsMinus1 + 1));  // slice_group_id[]
    } else if (mapType > 6) {
      return std::nullopt;
    }
  }

  reader.ReadUe();     // num_ref_idx_l0_default_active_minus1
  reader.ReadUe();     // num_ref_idx_l1_default_active_minus1
  reader.SkipBits(3);  // weighted_pred_flag, weighted_bipred_idc
  reader.ReadSe();     // pic_init_qp_minus26
  reader.ReadSe();     // pic_init_qs_minus26
  reader.ReadSe();     // chroma_qp_index_offset
  reader.SkipBits(2);  // deblocking_filter_control_present_flag, constrained_intra_pred_flag
  pps.redundantPicCntPresent = reader.ReadFlag();
  if (!reader.Ok()) return std::nullopt;
  return pps;
}
