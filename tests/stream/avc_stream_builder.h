// Builds H.264 Annex B streams bit by bit for the parser tests: parameter sets and slice
// headers with chosen field values, so that every case of access-unit splitting can be
// set up, including those that no encoder at hand produces (field pictures, picture
// order count type 1, redundant pictures, arbitrary slice order).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace avctest {

using Bytes = std::vector<uint8_t>;

// Writes RBSP bits, most significant first.
class RbspWriter {
 public:
  void Bits(uint64_t value, unsigned count);
  void Flag(bool value) { Bits(value ? 1 : 0, 1); }
  void Ue(uint32_t value);
  void Se(int32_t value);
  // rbsp_trailing_bits(): a one bit, then zero bits up to the byte boundary.
  Bytes Finish();

 private:
  Bytes bytes_;
  unsigned bitCount_ = 0;
};

// A NAL unit in start-code form: start code (four bytes, or three), header byte, and the
// RBSP with emulation prevention bytes inserted.
Bytes NalUnit(uint8_t headerByte, const Bytes& rbsp, bool fourByteStartCode = true);

struct SpsFields {
  uint32_t id = 0;
  uint32_t profileIdc = 77;
  uint32_t chromaFormatIdc = 1;  // written for the High profiles only
  bool separateColourPlane = false;
  bool scalingMatrix = false;  // writes scaling lists, to be skipped by the parser
  uint32_t log2MaxFrameNum = 4;
  uint32_t picOrderCntType = 0;
  uint32_t log2MaxPicOrderCntLsb = 4;
  bool deltaPicOrderAlwaysZero = false;
  uint32_t refFramesInPocCycle = 2;  // poc type 1
  bool frameMbsOnly = true;
};

struct PpsFields {
  uint32_t id = 0;
  uint32_t spsId = 0;
  bool bottomFieldPicOrderInFramePresent = false;
  uint32_t numSliceGroups = 1;
  uint32_t sliceGroupMapType = 0;
  uint32_t picSizeInMapUnits = 99;  // map type 6
  bool redundantPicCntPresent = false;
};

struct SliceFields {
  uint8_t nalType = 1;
  uint8_t nalRefIdc = 2;
  uint32_t firstMbInSlice = 0;
  uint32_t sliceType = 0;
  uint32_t ppsId = 0;
  uint32_t colourPlaneId = 0;
  uint32_t frameNum = 0;
  bool fieldPic = false;
  bool bottomField = false;
  uint32_t idrPicId = 0;
  uint32_t picOrderCntLsb = 0;
  int32_t deltaPicOrderCntBottom = 0;
  int32_t deltaPicOrderCnt[2] = {0, 0};
  uint32_t redundantPicCnt = 0;
  // Bytes of made-up slice data after the header fields.
  uint32_t dataBytes = 24;
};

Bytes SpsRbsp(const SpsFields& sps);
Bytes PpsRbsp(const PpsFields& pps);
// Writes the slice header as the given SPS and PPS lay it out.
Bytes SliceRbsp(const SliceFields& slice, const SpsFields& sps, const PpsFields& pps);

Bytes SpsNal(const SpsFields& sps);
Bytes PpsNal(const PpsFields& pps);
Bytes SliceNal(const SliceFields& slice, const SpsFields& sps, const PpsFields& pps);

// The parts, one after the other.
Bytes Concat(std::initializer_list<Bytes> parts);

// A slice of one picture under the default SpsFields and PpsFields: frame_num
// frameNum, pic_order_cnt_lsb 2 * frameNum, and dataBytes of made-up slice data.
Bytes PictureSlice(uint32_t frameNum, uint32_t firstMbInSlice = 0, uint32_t dataBytes = 24);

// A stream assembled from NAL units, with the access units the test expects: each
// NewUnit() says that the next NAL unit begins one.
class ExpectedStream {
 public:
  ExpectedStream& NewUnit();
  ExpectedStream& Add(const Bytes& nalUnit);
  const Bytes& bytes() const { return bytes_; }
  std::vector<Bytes> units() const;

 private:
  Bytes bytes_;
  std::vector<size_t> unitStarts_;
};

}  // namespace avctest
