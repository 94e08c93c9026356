// Pixel-format codes as the host's own FFmpeg build numbers them.
#pragma once

namespace vantadec {

// The host's build is older than Debian's libavcodec 59: its pixel-format enumeration still
// has two entries ahead of yuv420p16le that libavcodec 59 dropped, so from yuv420p16le on each
// of its codes is two higher (yuv420p10le is 62 in Debian's build and 64 in the host's; every
// code of the plug-in's high-bit-depth set, less two, is one of Debian's 10- to 16-bit planar
// formats). Codes below yuv420p16le are passed unchanged: those that an H.265 decoder gives for
// 8-bit content (yuv420p, yuv422p, yuv444p, gray) are the same in every FFmpeg build.
int HostPixelFormat(int libavcodecCode);

}  // namespace vantadec
