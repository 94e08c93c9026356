// Copies of byte blobs that the decoder owns or hands to its input data stream.
#pragma once

#include <cstdint>

#include "stream/amf_data_stream_amf.h"

// Buffers of bytes that bit readers read (ours, the runtime's, the host codec library's)
// are this much larger than the data: the readers may look that far past its end.
constexpr int32_t kBufferPadding = 64;

// A new buffer (free it with delete[]) of size + kBufferPadding bytes holding the size
// bytes of source; a size of 0 or less copies nothing.
uint8_t* CopyToNewBuffer(const uint8_t* source, int32_t size);

// Queues a copy of the bytes on the stream, which takes the copy over; a size of 0 or
// less queues an empty packet.
void AppendCopyToStream(amf::AMFDataStreamAMF* stream, const uint8_t* source, int32_t size);
