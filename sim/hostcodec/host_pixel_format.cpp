/*
 * Compares with a single threshold, so AV_PIX_FMT_NONE, being negative, passes through unchanged
 * as the host's -1 too.
 */
#include "host_pixel_format.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace vantadec {

int HostPixelFormat(int libavcodecCode) {
  constexpr int kEntriesDroppedSinceHostBuild = 2;
  return libavcodecCode >= AV_PIX_FMT_YUV420P16LE ? libavcodecCode + kEntriesDroppedSinceHostBuild
                                                  : libavcodecCode;
}

}  // namespace vantadec
