#include "sample_format_codes.h"

namespace vantadec {

int HostPixelFormatCode(const SampleFormat& format) {
  // Indexed by chroma_format_idc: gray, yuv420p, yuv422p, yuv444p of the depth; the deeper
  // formats little-endian, as decoders give them.
  static constexpr int k8Bit[4] = {8, 0, 4, 5};
  static constexpr int k9Bit[4] = {176, 62, 72, 68};
  static constexpr int k10Bit[4] = {171, 64, 66, 70};
  static constexpr int k12Bit[4] = {169, 125, 129, 133};
  if (format.chromaFormatIdc > 3) return -1;
  switch (format.bitDepth) {
    case 8:
      return k8Bit[format.chromaFormatIdc];
    case 9:
      return k9Bit[format.chromaFormatIdc];
    case 10:
      return k10Bit[format.chromaFormatIdc];
    case 12:
      return k12Bit[format.chromaFormatIdc];
    default:
      return -1;
  }
}

}  // namespace vantadec
