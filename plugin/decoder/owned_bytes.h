// Copies of byte blobs that the decoder owns or hands to its input data stream.
#pragma once

#include <cstdint>

#include "stream/AMFDataStreamAMF.h"

// A new buffer (free it with delete[]) of size + 64 bytes holding the size bytes of
// source; a size of 0 or less copies nothing.
uint8_t* CopyToNewBuffer(const uint8_t* source, int32_t size);

// Queues a copy of the bytes on the stream, which takes the copy over; a size of 0 or
// less queues an empty packet.
void AppendCopyToStream(amf::AMFDataStreamAMF* stream, const uint8_t* source, int32_t size);
