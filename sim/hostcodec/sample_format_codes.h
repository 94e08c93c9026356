// The pixel-format code, in the host build's numbering (see host_pixel_format.h), of the
// planar format that an H.265 decoder gives for a sample format.
#pragma once

#include "hevc_configuration.h"

namespace vantadec {

// -1 (no format) for a sample format that no decoder gives.
int HostPixelFormatCode(const SampleFormat& format);

}  // namespace vantadec
