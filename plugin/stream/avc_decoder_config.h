// Builds an AVC decoder configuration record (the avcC box of MP4 files, with
// two-byte length prefixes) from H.264 parameter sets in start-code form.
#pragma once

#include <cstdint>

#include "records/records.h"

// Reads slot 0 of the set: every SPS (NAL type 7) and PPS (type 8) behind a 3- or
// 4-byte start code, in the order found, each from its header byte to the next start
// code. A start code within the last five bytes is not recognised. The record's
// profile, compatibility and level bytes are bytes 1..3 of the first SPS.
//
// The record holds what its fields can express: units longer than 65535 bytes are
// left out, and of the rest the first 31 SPS and the first 255 PPS are kept.
//
// On success stores a new buffer of length + 128 bytes (free it with delete[])
// holding the record, and its length. Returns false and stores nothing when slot 0 is
// empty, holds no SPS or no PPS that the record can carry, its first SPS is shorter
// than 4 bytes, or no memory is available.
bool BuildAvcDecoderConfig(const CodecConfigSet* configSet, uint8_t** record, int32_t* recordSize);
