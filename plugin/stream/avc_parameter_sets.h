// The fields of H.264 sequence and picture parameter sets (clauses 7.3.2.1.1 and
// 7.3.2.2) that slice headers depend on up to redundant_pic_cnt, which is as far as
// access-unit splitting reads them, and the tables that keep them by id.
//
// Threading: plain values; no shared state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

struct AvcSps {
  uint32_t id = 0;                       // seq_parameter_set_id, 0..31
  bool separateColourPlane = false;      // separate_colour_plane_flag (4:4:4 only)
  uint32_t log2MaxFrameNum = 4;          // 4..16
  uint32_t picOrderCntType = 0;          // 0..2
  uint32_t log2MaxPicOrderCntLsb = 4;    // 4..16, poc type 0
  bool deltaPicOrderAlwaysZero = false;  // poc type 1
  bool frameMbsOnly = true;
};

struct AvcPps {
  uint32_t id = 0;     // pic_parameter_set_id, 0..255
  uint32_t spsId = 0;  // 0..31
  bool bottomFieldPicOrderInFramePresent = false;
  bool redundantPicCntPresent = false;
};

// Both parse an RBSP that starts after the NAL header byte. They read only as far as
// the fields above (scaling lists and slice-group maps are skipped over) and give
// nothing when the data ends before those fields or a value is out of its range.
std::optional<AvcSps> ParseSps(const uint8_t* rbsp, size_t size);
std::optional<AvcPps> ParsePps(const uint8_t* rbsp, size_t size);

// The parameter sets received so far. A newer set with the same id replaces the older.
class AvcParameterSets {
 public:
  void Store(const AvcSps& sps) { m_sps[sps.id] = sps; }
  void Store(const AvcPps& pps) { m_pps[pps.id] = pps; }
  // Null for ids never received or out of range.
  const AvcSps* FindSps(uint32_t id) const { return id < m_sps.size() && m_sps[id] ? &*m_sps[id] : nullptr; }
  const AvcPps* FindPps(uint32_t id) const { return id < m_pps.size() && m_pps[id] ? &*m_pps[id] : nullptr; }

 private:
  std::array<std::optional<AvcSps>, 32> m_sps;
  std::array<std::optional<AvcPps>, 256> m_pps;
};
