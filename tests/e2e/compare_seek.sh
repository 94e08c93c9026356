#!/bin/sh
# A host's seek: qdx-play feeds N packets, calls Reset and goes on from the next key frame.
# The frames it delivers after the Reset must be those that FFmpeg decodes from the stream
# cut at that key frame (a raw elementary stream whose key frames carry their parameter sets).
#
#   compare_seek.sh QDX_PLAY STREAM N [qdx-play arguments...]
set -u
qdx_play=$1 stream=$2 packets=$3
shift 3
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

"$qdx_play" -i "$stream" --seek "$packets" -f framemd5 -o "$work/ours.framemd5" "$@" 2> "$work/log"
status=$?
cat "$work/log" >&2
if [ "$status" -ne 0 ]; then
  echo "qdx-play exited with $status" >&2
  exit 1
fi
position=$(sed -n 's/.*resumed at packet [0-9]*, a key frame at byte \([0-9]*\).*/\1/p' "$work/log")
if [ -z "$position" ]; then
  echo "no key frame after packet $packets: choose a smaller N" >&2
  exit 1
fi
cut="$work/cut.${stream##*.}"
tail -c +"$((position + 1))" "$stream" > "$cut"
ffmpeg -nostdin -v error -threads 1 -i "$cut" -autoscale 0 -f framemd5 "$work/theirs.framemd5" || exit 1

hashes() { grep -v '^#' "$1" | awk -F', *' '{ print $6 }'; }
hashes "$work/ours.framemd5" > "$work/ours"
hashes "$work/theirs.framemd5" > "$work/theirs"
if [ ! -s "$work/theirs" ] || ! cmp -s "$work/ours" "$work/theirs"; then
  echo "after the seek: $(wc -l < "$work/ours") frames here, $(wc -l < "$work/theirs") from FFmpeg on the cut stream" >&2
  diff "$work/ours" "$work/theirs" | head -20 >&2
  exit 1
fi
echo "$(wc -l < "$work/ours") frames after the seek, all match FFmpeg"
