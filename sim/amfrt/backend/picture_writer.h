// Writes a planar picture into a surface's memory as NV12 or P010: luma rows, then rows of
// interleaved U and V samples. 8-bit samples into NV12 and 10-bit samples into P010 (value
// in the high 10 bits of each 16-bit little-endian word) are stored exactly; a picture of
// the other depth is converted (8 to 10 bits: shifted up, 10 to 8 bits: the low two bits
// dropped), since the surface format is the one the component was initialised with. The
// picture is at most as large as the target's rows; into discarded memory the writer
// writes every byte of them (zeros outside the picture).
#pragma once

#include "backend/picture.h"
#include "runtime/surface_memory.h"

namespace amfrt {

void WritePicture(const PictureView& picture, amf::AMF_SURFACE_FORMAT format, const MappedPicture& target);

}  // namespace amfrt
