#!/bin/sh
# qdx-play's y4m output read back by FFmpeg gives the reference's frames: the file is a
# YUV4MPEG2 stream that any player reads, and it holds the very pictures decoded.
#
#   y4m_matches_ffmpeg.sh QDX_PLAY REFERENCE [qdx-play arguments...]
set -u
qdx_play=$1 reference=$2
shift 2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

"$qdx_play" -f y4m -o "$work/frames.y4m" "$@" || exit 1
ffmpeg -nostdin -v error -i "$work/frames.y4m" -f framemd5 "$work/y4m.framemd5" || exit 1
hashes() { grep -v '^#' "$1" | awk -F', *' '{ print $6 }'; }
if ! cmp -s "$(hashes "$work/y4m.framemd5" > "$work/a"; echo "$work/a")" \
            "$(hashes "$reference" > "$work/b"; echo "$work/b")"; then
  echo "the y4m file does not hold FFmpeg's frames" >&2
  diff "$work/a" "$work/b" | head -20 >&2
  exit 1
fi
echo "$(wc -l < "$work/a") frames in y4m, all match FFmpeg"
