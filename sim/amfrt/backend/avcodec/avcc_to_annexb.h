// Turns an AVC decoder configuration record (ISO/IEC 14496-15 "avcC") back into Annex B
// parameter sets: each SPS and PPS behind a 00 00 00 01 start code. A libavcodec H.264
// decoder given avcC extradata expects length-prefixed input, while the plug-in submits
// Annex B access units, so the decoder gets the parameter sets in Annex B form instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace amfrt {

// True when the bytes start like an avcC record (configurationVersion 1).
bool LooksLikeAvcC(const std::vector<uint8_t>& bytes);
// The parameter sets in Annex B form; empty when the record is cut short or malformed.
std::vector<uint8_t> AvcCToAnnexB(const std::vector<uint8_t>& avcC);

}  // namespace amfrt
