// The FFmpeg functions that this library forwards to, bound at run time.
//
// This library exports functions under libavcodec's own names (avcodec_open2, av_malloc, ...).
// Were it linked to libavcodec in the ordinary way, its own calls to those names could bind to
// its own exports, depending on what else the process has loaded, and recurse. So it opens
// Debian's libavcodec and libavutil by their sonames and calls them through pointers taken
// from those very libraries.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace vantadec {

struct LibavcodecBinding {
  const AVCodec* (*findDecoder)(enum AVCodecID id) = nullptr;
  AVCodecContext* (*allocContext)(const AVCodec* codec) = nullptr;
  int (*open)(AVCodecContext* context, const AVCodec* codec, AVDictionary** options) = nullptr;
  void (*freeContext)(AVCodecContext** context) = nullptr;
  void* (*malloc)(size_t size) = nullptr;
  void* (*mallocz)(size_t size) = nullptr;
  void (*free)(void* pointer) = nullptr;

  // True when every function above was found.
  bool complete() const;
};

// The process-wide binding, made on first use; an incomplete one when a library is missing.
const LibavcodecBinding& Libavcodec();

}  // namespace vantadec
