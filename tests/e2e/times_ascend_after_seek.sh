#!/bin/sh
# A host's seek: qdx-play feeds N packets, calls Reset and goes on from the next key frame.
# The frames delivered after the Reset must carry ascending times, each its own: a time given
# twice or one that goes back would put the host's pictures out of order.
#
#   times_ascend_after_seek.sh QDX_PLAY STREAM N [qdx-play arguments...]
set -u
qdx_play=$1 stream=$2 packets=$3
shift 3
out=$(mktemp) || exit 1
trap 'rm -f "$out"' EXIT

"$qdx_play" -i "$stream" --seek "$packets" -f framemd5 -o "$out" "$@"
status=$?
if [ "$status" -ne 0 ]; then
  echo "qdx-play exited with $status" >&2
  exit 1
fi
# The framemd5 lines give each frame's time (in frames from the first one after the seek) as
# their third field.
grep -v '^#' "$out" | awk -F', *' '
  NR > 1 && $3 <= last { printf "frame %d after the seek has time %s, after %s\n", NR, $3, last > "/dev/stderr"; bad = 1 }
  { last = $3 }
  END {
    if (NR == 0) { print "no frame after the seek" > "/dev/stderr"; exit 1 }
    if (!bad) printf "%d frames after the seek, times ascending\n", NR
    exit bad
  }'
