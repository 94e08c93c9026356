#!/bin/sh
# Makes the suite's test streams with Debian's ffmpeg into the directory given as $1, each
# with FFmpeg's own framemd5 of it beside it (NAME.framemd5, in the pixel format that FFmpeg
# decodes to). Encodings are deterministic: synthetic sources, fixed settings, one thread.
# A stream whose two files exist already is not made again (delete them to remake it).
#
# One line per stream, at the end: `stream NAME FFMPEG-ARGUMENTS...`, where the arguments
# give the input and the encoding, and the file name's extension the container; `joined
# NAME PART...` for raw elementary streams played one after the other; `from_packet NAME
# SOURCE PACKET` for the end of a raw stream; `reference NAME` for a stream of the shared folder
# given as $2 (../shared/streams), whose framemd5 is made again here when the shipped one does
# not fit.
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

# made NAME: whether the stream and its framemd5 are there already.
made() {
  [ -s "$out/$1" ] && [ -s "$out/$1.framemd5" ]
}

# finish NAME: the stream made in $work moves into place, and FFmpeg's framemd5 joins it.
finish() {
  mv "$work/$1" "$out/$1"
  framemd5 "$out/$1" "$1"
}

stream() {
  name=$1
  shift
  made "$name" && return 0
  ffmpeg -nostdin -v error -y -threads 1 "$@" "$work/$name"
  finish "$name"
}

joined() {
  name=$1
  shift
  made "$name" && return 0
  rm -f "$work/$name"
  for part in "$@"; do cat "$out/$part" >> "$work/$name"; done
  finish "$name"
}

reference() {
  if [ -n "$shared" ] && [ -s "$shared/h264/$1" ] && [ ! -s "$out/$1.framemd5" ]; then
    framemd5 "$shared/h264/$1" "$1"
  fi
}

# from_packet NAME SOURCE PACKET: the raw stream SOURCE from the first byte of its packet
# PACKET (counted from 0, as FFmpeg's parser cuts the stream) to its end, as a recording that
# began there.
from_packet() {
  name=$1
  made "$name" && return 0
  position=$(ffprobe -v error -show_entries packet=pos -of csv=p=0 "$out/$2" | sed -n "$(($3 + 1))p")
  if [ -z "$position" ]; then
    echo "$2 has no packet $3" >&2
    exit 1
  fi
  tail -c +"$((position + 1))" "$out/$2" > "$work/$name"
  finish "$name"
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
stream hevc_main10.mkv $qcif -pix_fmt yuv420p10le -c:v libx265 -preset fast -profile:v main10 -x265-params $x265 -fflags +bitexact
stream mpeg2_bframes.ts $qcif -c:v mpeg2video -bf 2 -g 10
stream av1_10bit.mp4 $qcif -pix_fmt yuv420p10le -c:v libaom-av1 -cpu-used 8 -row-mt 0 -tiles 1x1 -g 10
stream h264_high10.h264 $qcif -pix_fmt yuv420p10le -c:v libx264 -g 10
long="-f lavfi -i testsrc2=size=176x144:rate=25 -frames:v 60"
stream h264_seek.h264 $long -c:v libx264 -bf 3 -b_strategy 0 -g 20
stream hevc_seek.hevc $long -c:v libx265 -preset fast -x265-params $x265
stream mpeg2_seek.m2v $long -c:v mpeg2video -bf 2 -g 20
# The shipped reference of this stream has every picture scaled to the first one's size.
reference Error_I_P.264
# Streams that change on the way (tests/e2e/changes.cmake). FFmpeg's references keep each picture at its
# own size (-autoscale 0 in framemd5 above): by default ffmpeg scales every picture to the first
# one's size, which no decoder delivers.
# Picture size: encodes of 20 frames, one key frame each, joined: QCIF, then wider but shorter
# (not a whole number of macroblocks or coding blocks: cropped), then CIF, then QCIF again, so
# that pooled surfaces misfit in width, in height and in both. Long enough to seek in after the
# first frames have come out. AV1 is joined as low-overhead OBU streams, each with its sequence
# header; an IVF file has one header for all.
segment() { echo "-f lavfi -i testsrc2=size=$1:rate=25 -frames:v 20"; }
x264="-c:v libx264 -bf 3 -b_strategy 0 -g 20"
for size in 176x144 200x116 352x288; do
  stream h264_$size.h264 $(segment $size) $x264
  stream hevc_$size.hevc $(segment $size) -c:v libx265 -preset fast -x265-params $x265:keyint=20
  stream mpeg2_$size.m2v $(segment $size) -c:v mpeg2video -bf 2 -g 20
  stream av1_$size.obu $(segment $size) -c:v libaom-av1 -cpu-used 8 -row-mt 0 -tiles 1x1 -g 20
done
for codec in h264 hevc mpeg2 av1; do
  extension=$codec
  case $codec in mpeg2) extension=m2v ;; av1) extension=obu ;; esac
  joined ${codec}_size_switches.$extension ${codec}_176x144.$extension ${codec}_200x116.$extension \
         ${codec}_352x288.$extension ${codec}_176x144.$extension
done
# FFmpeg drops the last picture of each MPEG-2 sequence that the next one changes the size of
# (the picture held back for reordering): mpeg2_size_switches.m2v decodes to 77 frames of 80.
# Scan: progressive, interlaced (MBAFF, top field first), progressive again.
stream h264_interlaced.h264 $(segment 176x144) $x264 -flags +ildct+ilme -x264-params tff=1
joined h264_scan_switches.h264 h264_176x144.h264 h264_interlaced.h264 h264_176x144.h264
# Recordings that begin inside a group of pictures: an open-GOP encode, whose key frames after
# the first are I frames without IDR, with their parameter sets repeated; cut at packet 5, a
# P frame of the first group (no parameter sets before the next I frame), and at packet 9,
# that next I frame, whose leading B frames refer to pictures before the cut.
stream h264_open_gop.h264 $long -c:v libx264 -bf 3 -b_strategy 0 -g 10 \
       -x264-params open-gop=1:repeat-headers=1:scenecut=0
from_packet h264_open_gop_from_p.h264 h264_open_gop.h264 5
from_packet h264_open_gop_from_i.h264 h264_open_gop.h264 9

rmdir "$work" 2>/dev/null || true
