// The codec contexts that this library hands out, and the work behind its exports.
//
// Callers treat a context as FFmpeg's AVCodecContext of the host's build and touch three of its
// fields at fixed byte offsets: they write `extradata` (88) and `extradata_size` (96) before
// opening and read `pix_fmt` (136) after. A ProbeContext keeps those three where callers expect
// them, and `pix_fmt` in the host's numbering (host_pixel_format.h).
//
// Two builds implement the functions below: libavcodec_probe_context.cpp wraps a real
// libavcodec context (the Linux library), parameter_set_probe_context.cpp reads the parameter
// sets itself and needs no FFmpeg (the Windows library, and a Linux twin that tests compare
// with the first).
//
// Threading: contexts are independent of each other; one context belongs to one thread.
//
// This header is kept free of FFmpeg's headers: the exports carry libavcodec's names with
// signatures of their own, which must not meet FFmpeg's declarations in one translation unit.
#pragma once

#include <cstddef>
#include <cstdint>

struct AVCodec;
struct AVCodecContext;
struct AVDictionary;

namespace vantadec {

struct ProbeContext {
  uint8_t reserved0[88];
  uint8_t* extradata;     // set by the caller, from av_malloc; owned by the context from then on
  int32_t extradataSize;  // set by the caller
  uint8_t reserved100[36];
  int32_t pixFmt;  // the opened decoder's pixel format in the host's numbering, -1 before
  uint8_t reserved140[4];
  AVCodecContext* codec;  // the libavcodec context behind this one; null without libavcodec
};
static_assert(offsetof(ProbeContext, extradata) == 88 && offsetof(ProbeContext, extradataSize) == 96 &&
                  offsetof(ProbeContext, pixFmt) == 136,
              "the fields where the host build of FFmpeg has them");

// Null for an id that the library has no decoder of (and when libavcodec is missing).
const AVCodec* FindDecoder(int codecId);
// A new context for `codec`, or null.
ProbeContext* NewProbeContext(const AVCodec* codec);
// Opens the decoder with the caller's extradata and reports its pixel format in `pixFmt` (-1
// when the extradata holds no usable sequence parameter set). 0 on success, a negative FFmpeg
// error code otherwise.
int OpenProbeContext(ProbeContext* context, const AVCodec* codec, AVDictionary** options);
// Ends the context and frees all that it holds, the caller's extradata and the context itself:
// callers use nothing of it afterwards and have no other way to free it. Null is ignored.
int CloseProbeContext(ProbeContext* context);
// The allocator that the caller uses for the extradata that a context takes over.
void* Allocate(size_t size);

}  // namespace vantadec
