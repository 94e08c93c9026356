#!/bin/sh
# Decodes a stream with qdx-play and compares its framemd5 with FFmpeg's reference.
#
#   compare_framemd5.sh QDX_PLAY REFERENCE exact|hashes [qdx-play arguments...]
#
# hashes: the same per-frame MD5s in the same order (so the same count); qdx-play must also
#         exit 0, which it does only when every frame passed its checks (time, side data, record).
# exact:  in addition the whole file byte for byte (headers, times, durations, sizes).
set -u
qdx_play=$1 reference=$2 mode=$3
shift 3
out=$(mktemp) || exit 1
trap 'rm -f "$out" "$out.ours" "$out.theirs"' EXIT

"$qdx_play" -f framemd5 -o "$out" "$@"
status=$?
if [ "$status" -ne 0 ]; then
  echo "qdx-play $* exited with $status" >&2
  exit 1
fi

hashes() { grep -v '^#' "$1" | awk -F', *' '{ print $6 }'; }
hashes "$out" > "$out.ours"
hashes "$reference" > "$out.theirs"
if ! cmp -s "$out.ours" "$out.theirs"; then
  echo "frames differ from FFmpeg's: $(wc -l < "$out.ours") here, $(wc -l < "$out.theirs") in $reference" >&2
  diff "$out.ours" "$out.theirs" | head -20 >&2
  exit 1
fi
if [ "$mode" = exact ] && ! cmp -s "$out" "$reference"; then
  echo "same frames, but the file differs from $reference:" >&2
  diff "$out" "$reference" | head -20 >&2
  exit 1
fi
echo "$(wc -l < "$out.ours") frames, all match FFmpeg"
