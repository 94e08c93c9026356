/*
 * Reads slice headers just far enough to tell where one primary coded picture ends and the next
 * begins. ParseSliceHeader walks the fields with the widths and presence flags of the PPS and SPS,
 * and keeps their raw bits when they fit in 64. HasSameFields matches a later slice against those
 * bits to spare a full parse, while StartsNewPrimaryPicture compares two parsed headers field by
 * field.
 */
#include "stream/avc_slice_header.h"

#include "stream/avc_bit_reader.h"
#include "stream/avc_nal_unit.h"

namespace {

// Up to 64 bits, the first read the most significant.
uint64_t ReadBits64(AvcBitReader& reader, uint32_t count) {
  // A count of 40 reads the 8 high bits first, then the 32 low ones.
  if (count <= 32) return reader.ReadBits(count);
  const uint64_t high = reader.ReadBits(count - 32);
  return high << 32 | reader.ReadBits(32);
}

}  // namespace

void ParseSliceHeader(uint8_t nalHeaderByte, const uint8_t* rbsp, size_t size,
                      const AvcParameterSets& parameterSets, AvcSliceHeader* out) {
  *out = AvcSliceHeader();
  AvcSliceHeader& header = *out;
  header.nalHeaderByte = nalHeaderByte;
  header.nalRefIdc = (nalHeaderByte >> 5) & 3;
  header.idrPic = AvcNalTypeOf(nalHeaderByte) == kAvcNalIdrSlice;

  AvcBitReader reader(rbsp, size);
  header.firstMbInSlice = reader.ReadUe();
  // The recorded bits start after first_mb_in_slice, which differs between the slices of one
  // picture and would defeat the comparison.
  const uint64_t fieldsBegin = reader.BitsRead();
  header.sliceType = reader.ReadUe();
  header.ppsId = reader.ReadUe();
  // Data that ends early may be completed by more bytes; an invalid code never.
  if (!reader.Ok()) {
    header.truncated = reader.Overrun() && !reader.Invalid();
    return;
  }
  header.identified = true;

  const AvcPps* pps = parameterSets.FindPps(header.ppsId);
  const AvcSps* sps = pps ? parameterSets.FindSps(pps->spsId) : nullptr;
  // Without the parameter sets the widths of the later fields are unknown. The header stays
  // identified but not complete, and StartsNewPrimaryPicture falls back on ppsId and
  // firstMbInSlice.
  if (!sps) return;

  if (sps->separateColourPlane) reader.SkipBits(2);  // colour_plane_id
  header.frameNum = reader.ReadBits(sps->log2MaxFrameNum);
  if (!sps->frameMbsOnly) {
    header.fieldPic = reader.ReadFlag();
    if (header.fieldPic) header.bottomField = reader.ReadFlag();
  }
  if (header.idrPic) header.idrPicId = reader.ReadUe();
  header.picOrderCntType = sps->picOrderCntType;
  if (sps->picOrderCntType == 0) {
    header.picOrderCntLsb = reader.ReadBits(sps->log2MaxPicOrderCntLsb);
    if (pps->bottomFieldPicOrderInFramePresent && !header.fieldPic) {
      header.deltaPicOrderCntBottom = reader.ReadSe();
    }
  } else if (sps->picOrderCntType == 1 && !sps->deltaPicOrderAlwaysZero) {
    header.deltaPicOrderCnt[0] = reader.ReadSe();
    if (pps->bottomFieldPicOrderInFramePresent && !header.fieldPic) {
      header.deltaPicOrderCnt[1] = reader.ReadSe();
    }
  }
  if (pps->redundantPicCntPresent) header.redundantPicCnt = reader.ReadUe();

  header.truncated = reader.Overrun() && !reader.Invalid();
  header.complete = reader.Ok();
  const uint64_t fieldBitCount = reader.BitsRead() - fieldsBegin;
  // A second reader goes back over the same range to collect it as one number. If
  // first_mb_in_slice took 1 bit and reading stopped at bit 30, 29 bits are recorded.
  if (header.complete && fieldBitCount <= 64) {
    AvcBitReader again(rbsp, size);
    again.SkipBits(fieldsBegin);
    header.fieldBits = ReadBits64(again, uint32_t(fieldBitCount));
    header.fieldBitCount = uint32_t(fieldBitCount);
  }
}

bool HasSameFields(const AvcSliceHeader& previous, uint8_t nalHeaderByte, const uint8_t* rbsp, size_t size,
                   uint32_t* firstMbInSlice) {
  // A count of 0 means nothing was recorded, and comparing zero bits would match any slice. The
  // NAL header byte must agree too, since its type decides whether idr_pic_id is present.
  if (previous.fieldBitCount == 0 || nalHeaderByte != previous.nalHeaderByte) return false;
  AvcBitReader reader(rbsp, size);
  const uint32_t firstMb = reader.ReadUe();
  const uint64_t fieldBits = ReadBits64(reader, previous.fieldBitCount);
  if (!reader.Ok() || fieldBits != previous.fieldBits) return false;
  *firstMbInSlice = firstMb;
  return true;
}

bool StartsNewPrimaryPicture(const AvcSliceHeader& previous, const AvcSliceHeader& current) {
  if (!previous.complete || !current.complete) {
    // After a slice starting at macroblock 120, one at 240 continues the picture, while one at 120
    // or 0 begins a new one.
    return current.ppsId != previous.ppsId || current.firstMbInSlice <= previous.firstMbInSlice;
  }
  if (current.frameNum != previous.frameNum) return true;
  if (current.ppsId != previous.ppsId) return true;
  if (current.fieldPic != previous.fieldPic) return true;
  if (current.fieldPic && current.bottomField != previous.bottomField) return true;
  // Only zero against non-zero counts: nal_ref_idc 1 and 2 may share a picture, 0 and 1 may not.
  if ((current.nalRefIdc == 0) != (previous.nalRefIdc == 0)) return true;
  if (current.picOrderCntType == 0 && previous.picOrderCntType == 0 &&
      (current.picOrderCntLsb != previous.picOrderCntLsb ||
       current.deltaPicOrderCntBottom != previous.deltaPicOrderCntBottom)) {
    return true;
  }
  if (current.picOrderCntType == 1 && previous.picOrderCntType == 1 &&
      (current.deltaPicOrderCnt[0] != previous.deltaPicOrderCnt[0] ||
       current.deltaPicOrderCnt[1] != previous.deltaPicOrderCnt[1])) {
    return true;
  }
  if (current.idrPic != previous.idrPic) return true;
  // Two IDR pictures in a row can agree in everything above, so idr_pic_id has to tell them apart.
  return current.idrPic && current.idrPicId != previous.idrPicId;
}
