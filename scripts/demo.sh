#!/usr/bin/env bash
# The main job, end to end: sets up, builds the plug-in with its stand-ins and qdx-play,
# makes a sample H.264 video with FFmpeg (deterministic: fixed source, one thread), decodes
# it through qdx_amf.dll as a host would, and compares every frame with FFmpeg's own
# decoding of the same file.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target qdx-play qdx_amf zr_log gpusurvey amfrt vantadec

bin=build/linux/bin
work=build/linux/demo
mkdir -p "${work}"
sample=${work}/sample.mp4
if [ ! -f "${sample}" ]; then
  # 2 seconds of 640x360 at 25 frames/s, with B-frames, so that frames come back reordered.
  ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=640x360:rate=25 -frames:v 50 \
    -c:v libx264 -threads 1 -preset medium -bf 2 -g 25 -pix_fmt yuv420p \
    -fflags +bitexact -flags +bitexact "${sample}"
fi

"${bin}/qdx-play" -i "${sample}" -f framemd5 -o "${work}/qdx_amf.framemd5"
ffmpeg -loglevel error -y -threads 1 -i "${sample}" -f framemd5 "${work}/ffmpeg.framemd5"
# The per-frame MD5s, in order: the same pictures in the same order and number.
hashes() { grep -v '^#' "$1" | awk -F', *' '{ print $6 }'; }
frames=$(hashes "${work}/qdx_amf.framemd5" | wc -l)
if diff <(hashes "${work}/ffmpeg.framemd5") <(hashes "${work}/qdx_amf.framemd5") >"${work}/diff.txt"; then
  echo "demo: ${frames} frames decoded through qdx_amf.dll, all match FFmpeg (${work}/qdx_amf.framemd5)"
else
  echo "demo: the plug-in's frames differ from FFmpeg's; see ${work}/diff.txt" >&2
  exit 1
fi
