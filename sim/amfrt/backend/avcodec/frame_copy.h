// A decoded 4:2:0 frame's samples copied into memory of the copy's own, so that the frame's
// buffers can go back to libavcodec at once.
//
// Why copy at all: libavcodec decodes into the buffer it got back last, and that buffer's
// cache lines are still in its own processor's cache. A picture that another processor (the
// writer) reads leaves its lines shared there, and libavcodec then pays to take each one
// back when it decodes into that buffer again: at 176x144 more than the copy costs. A copy
// made on the decoding thread, while the frame is still in its cache, keeps libavcodec's
// buffers on one processor, as when a decoder's frames are used where they are decoded.
//
// Threading: none of its own; the copy is then read on any thread.
#pragma once

extern "C" {
#include <libavutil/frame.h>
}

namespace amfrt {

// Bytes a sample takes in the 4:2:0 layouts a surface holds and that are copied: 1 for 8
// bits, 2 for 10 bits in 16-bit little-endian words; 0 for any other layout.
int BytesPerSample(int format);

// Copies the samples, size, format and time of `frame` (8-bit or 10-bit little-endian
// 4:2:0, positive line sizes) into `copy`, which keeps its buffer when it already has one
// of the same layout and gets a new one otherwise. Line sizes stay those of `frame`, so
// each plane goes over in one piece, whole cache lines at a time. False when out of memory or `frame` has no
// such layout; `copy` is then empty.
bool CopyFrameSamples(const AVFrame& frame, AVFrame* copy);

}  // namespace amfrt
