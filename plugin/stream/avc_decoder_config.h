// Builds an AVC decoder configuration record (the avcC box of MP4 files, with
// two-byte length prefixes) from H.264 parameter sets in start-code form.
#pragma once

#include <cstdint>

#include "boundary/records.h"

// Reads slot 0 of the set. On success stores a new buffer of length + 128 bytes
// (free it with delete[]) holding the record, and its length; on failure stores
// nothing and returns false.
bool BuildAvcDecoderConfig(const CodecConfigSet* configSet, uint8_t** record, int32_t* recordSize);
