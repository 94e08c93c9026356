// H.264 in the two forms that containers store it: the ISO/IEC 14496-15 form (an avcC
// configuration record, and NAL units preceded by their length) and the Annex B byte stream
// (NAL units preceded by start codes), which is what the plug-in takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qdxplay {

// True when the configuration is an avcC record rather than parameter sets with start codes.
bool IsAvcConfigurationRecord(const std::vector<uint8_t>& configuration);

// The parameter sets of an avcC record (every SPS, then every PPS), each behind a four-byte
// start code, and the byte count of the NAL unit lengths that the stream's packets carry.
// False when the record is cut short or malformed.
bool AvcConfigurationToAnnexB(const std::vector<uint8_t>& record, std::vector<uint8_t>* parameterSets,
                              int* nalLengthSize);

// A packet of length-prefixed NAL units with each length replaced by a four-byte start code.
// False when a length runs past the end of the packet or `nalLengthSize` is not 1 to 4.
bool LengthPrefixedToAnnexB(const uint8_t* data, size_t size, int nalLengthSize, std::vector<uint8_t>* out);

}  // namespace qdxplay
