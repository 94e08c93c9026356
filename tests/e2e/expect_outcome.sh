#!/bin/sh
# Runs qdx-play and checks how it ends, for streams that FFmpeg gives no frames of and for
# streams that the plug-in must refuse.
#
#   expect_outcome.sh QDX_PLAY clean [qdx-play arguments...]
#       decodes to the end (exit 0, no frame) or is refused (exit 2); never crashes or hangs
#   expect_outcome.sh QDX_PLAY refused:CODE [qdx-play arguments...]
#       refused (exit 2) with the host error code CODE (e.g. 0x11000043) in the message
set -u
qdx_play=$1 expected=$2
shift 2
err=$(mktemp) || exit 1
out=$(mktemp) || exit 1
trap 'rm -f "$err" "$out"' EXIT

"$qdx_play" -f framemd5 -o "$out" "$@" 2> "$err"
status=$?
cat "$err" >&2
case $expected in
  clean)
    if [ "$status" -eq 0 ] && ! grep -qv '^#' "$out"; then exit 0; fi
    if [ "$status" -eq 2 ]; then exit 0; fi
    echo "expected no frame or a refusal; exit $status, $(grep -cv '^#' "$out") frames" >&2
    exit 1 ;;
  refused:*)
    code=${expected#refused:}
    if [ "$status" -eq 2 ] && grep -q "refused: .*($code)" "$err"; then exit 0; fi
    echo "expected a refusal with $code; exit $status" >&2
    exit 1 ;;
esac
echo "unknown expectation $expected" >&2
exit 1
