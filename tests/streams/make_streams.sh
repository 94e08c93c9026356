#!/bin/sh
# Makes the suite's test streams with Debian's ffmpeg into the directory given as $1, each
# with FFmpeg's own framemd5 of it beside it (NAME.framemd5, in the pixel format that FFmpeg
# decodes to). Encodings are deterministic: synthetic sources, fixed settings, one thread.
# A stream whose two files exist already is not made again (delete them to remake it).
#
# One line per stream, at the end: `stream NAME FFMPEG-ARGUMENTS...`, where the arguments
# give the input and the encoding, and the file name's extension the container; `joined
# NAME PART...` for raw elementary streams played one after the other; `reference NAME` for
# a stream of the shared folder given as $2 (../shared/streams), whose framemd5 is made
# again here when the shipped one does not fit.
set -eu

out=$1
shared=${2:-}
work="$out/.incomplete"
mkdir -p "$out" "$work"

# FFmpeg's framemd5 of file $1 as $out/$2.framemd5; -autoscale 0 keeps each picture at its
# own size when a stream changes size.
framemd5() {
  ffmpeg -nostdin -v error -y -threads 1 -i "$1" -autoscale 0 -f framemd5 "$work/$2.framemd5"
  mv "$work/$2.framemd5" "$out/$2.framemd5"
}

stream() {
  name=$1
  shift
  if [ -s "$out/$name" ] && [ -s "$out/$name.framemd5" ]; then
    return 0
  fi
  ffmpeg -nostdin -v error -y -threads 1 "$@" "$work/$name"
  mv "$work/$name" "$out/$name"
  framemd5 "$out/$name" "$name"
}

joined() {
  name=$1
  shift
  if [ -s "$out/$name" ] && [ -s "$out/$name.framemd5" ]; then
    return 0
  fi
  rm -f "$work/$name"
  for part in "$@"; do cat "$out/$part" >> "$work/$name"; done
  mv "$work/$name" "$out/$name"
  framemd5 "$out/$name" "$name"
}

reference() {
  if [ -n "$shared" ] && [ -s "$shared/h264/$1" ] && [ ! -s "$out/$1.framemd5" ]; then
    framemd5 "$shared/h264/$1" "$1"
  fi
}

qcif="-f lavfi -i testsrc2=size=176x144:rate=25 -frames:v 20"
x265="pools=none:frame-threads=1:log-level=error:bframes=3:keyint=10"

stream hevc_main.hevc $qcif -c:v libx265 -preset fast -x265-params $x265
stream hevc_main10.hevc $qcif -pix_fmt yuv420p10le -c:v libx265 -preset fast -profile:v main10 -x265-params $x265
stream mpeg2_bframes.m2v $qcif -c:v mpeg2video -bf 2 -g 10
stream av1_8bit.ivf $qcif -c:v libaom-av1 -cpu-used 8 -row-mt 0 -tiles 1x1 -g 10
stream av1_10bit.ivf $qcif -pix_fmt yuv420p10le -c:v libaom-av1 -cpu-used 8 -row-mt 0 -tiles 1x1 -g 10
stream h264_bframes.h264 $qcif -c:v libx264 -bf 3 -b_strategy 0 -g 10
stream hevc_cif.hevc -f lavfi -i testsrc2=size=352x288:rate=25 -frames:v 10 -c:v libx265 -preset fast -x265-params $x265
joined hevc_size_change.hevc hevc_main.hevc hevc_cif.hevc hevc_main.hevc
joined hevc_depth_change.hevc hevc_main.hevc hevc_main10.hevc
# For qdx-play's end-to-end tests (tests/e2e): the codecs in containers (avcC with length-prefixed
# packets, hvcC, av1C, MPEG-TS), 10-bit H.264 (which the plug-in refuses), and longer streams with
# B-frames to seek in.
stream h264_bframes.mp4 $qcif -c:v libx264 -bf 3 -b_strategy 0 -g 10
stream hevc_main10.mkv $qcif -pix_fmt yuv420p10le -c:v libx265 -preset fast -profile:v main10 -x265-params $x265
stream mpeg2_bframes.ts $qcif -c:v mpeg2video -bf 2 -g 10
stream av1_10bit.mp4 $qcif -pix_fmt yuv420p10le -c:v libaom-av1 -cpu-used 8 -row-mt 0 -tiles 1x1 -g 10
stream h264_high10.h264 $qcif -pix_fmt yuv420p10le -c:v libx264 -g 10
long="-f lavfi -i testsrc2=size=176x144:rate=25 -frames:v 60"
stream h264_seek.h264 $long -c:v libx264 -bf 3 -b_strategy 0 -g 20
stream hevc_seek.hevc $long -c:v libx265 -preset fast -x265-params $x265
stream mpeg2_seek.m2v $long -c:v mpeg2video -bf 2 -g 20
# The shipped reference of this stream has every picture scaled to the first one's size.
reference Error_I_P.264

rmdir "$work" 2>/dev/null || true
