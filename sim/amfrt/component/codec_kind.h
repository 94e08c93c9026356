// The stream types of the decoder components.
#pragma once

namespace amfrt {

enum class CodecKind { H264, Hevc, HevcMain10, Av1, Mpeg2 };

}  // namespace amfrt
