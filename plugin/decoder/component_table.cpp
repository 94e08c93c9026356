#include "decoder/component_table.h"

#include "platform/amf/types.h"
#include "records/records.h"

namespace {

// Only H.265 has a separate component for 10-bit streams; the others take the bit
// depth through the output format alone.
const DecoderComponentChoice kComponents[] = {
    {kFourccH264, false, AMFVideoDecoderUVD_H264_AVC, nullptr},
    {kFourccH265, false, AMFVideoDecoderHW_H265_HEVC, nullptr},
    {kFourccHEVC, false, AMFVideoDecoderHW_H265_HEVC, nullptr},
    {kFourccH265, true, AMFVideoDecoderHW_H265_MAIN10, W("CAMFDecoder::Init Use HEVC main10 decoder")},
    {kFourccHEVC, true, AMFVideoDecoderHW_H265_MAIN10, W("CAMFDecoder::Init Use HEVC main10 decoder")},
    {kFourccAV1, false, AMFVideoDecoderHW_AV1, nullptr},
    {kFourccAV01, false, AMFVideoDecoderHW_AV1, nullptr},
    {kFourccMPV2, false, AMFVideoDecoderUVD_MPEG2, nullptr},
};

}  // namespace

const DecoderComponentChoice* FindDecoderComponent(uint32_t fourcc, bool is10bit) {
  for (const DecoderComponentChoice& choice : kComponents)
    if (choice.fourcc == fourcc && choice.is10bit == is10bit) return &choice;
  return nullptr;
}
