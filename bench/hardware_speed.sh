#!/bin/bash
# The benchmarks of the plug-in at the speed of hardware, by hand (minutes, not for CI):
# the runtime's model backend at 1 ms and 0.25 ms a picture at 176x144 and 1920x1080 (the
# plug-in against the component alone), --bench against libavcodec at 176x144 H.264 and at
# 1080p H.264 and HEVC (flat test pictures, and textured ones that decode at a few hundred
# frames a second), and paced playback with its latencies.
#   bash bench/hardware_speed.sh [BUILD_DIR]   (default build/linux; streams go to BUILD_DIR/bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/linux}
play=$build/bin/qdx-play
streams=$build/bench
mkdir -p "$streams"

make_stream() {  # name size frames codec
  local out=$streams/$1
  [ -s "$out" ] && return
  case $4 in
    h264) ffmpeg -loglevel error -y -f lavfi -i "testsrc=size=$2:rate=30" -frames:v "$3" -pix_fmt yuv420p \
            -c:v libx264 -preset ultrafast -bf 0 "$out" ;;
    hevc) ffmpeg -loglevel error -y -f lavfi -i "testsrc=size=$2:rate=30" -frames:v "$3" -pix_fmt yuv420p \
            -c:v libx265 -preset ultrafast -x265-params log-level=error "$out" ;;
    # Pictures with texture, which a software decoder takes milliseconds over, as real video.
    h264_textured) ffmpeg -loglevel error -y -f lavfi -i "testsrc2=size=$2:rate=30,noise=alls=3:allf=t" \
            -frames:v "$3" -pix_fmt yuv420p -c:v libx264 -preset medium -crf 26 "$out" ;;
    hevc_textured) ffmpeg -loglevel error -y -f lavfi -i "testsrc2=size=$2:rate=30,noise=alls=3:allf=t" \
            -frames:v "$3" -pix_fmt yuv420p -c:v libx265 -preset fast -crf 28 -x265-params log-level=error "$out" ;;
  esac
}
make_stream qcif.264 176x144 900 h264
make_stream hd.264 1920x1080 300 h264
make_stream hd.hevc 1920x1080 300 hevc
make_stream qcif_10s.264 176x144 300 h264
make_stream hd_10s.hevc 1920x1080 300 hevc
make_stream hd_textured.264 1920x1080 240 h264_textured
make_stream hd_textured.hevc 1920x1080 120 hevc_textured

run() {
  echo "== qdx-play $* (load: $(cut -d' ' -f1-3 /proc/loadavg))"
  "$play" "$@" 2>&1 | grep -E '^(H\.|round|plug-in |component |libavcodec |processor|ratio|picture ready|  of which|PutData of|first packet|[0-9]+ frames)'
}

for us in 1000 250; do
  run -i "$streams/qcif.264" --bench --rounds 5 --model --decode-us $us
  run -i "$streams/hd.264" --bench --rounds 5 --model --decode-us $us
done
run -i "$streams/qcif.264" --bench --rounds 11
run -i "$streams/qcif.264" --bench --rounds 5 --component
run -i "$streams/hd.264" --bench --rounds 5
run -i "$streams/hd.hevc" --bench --rounds 5
run -i "$streams/hd_textured.264" --bench --rounds 5
run -i "$streams/hd_textured.hevc" --bench --rounds 5
for us in 1000 250; do
  run -i "$streams/hd_10s.hevc" --paced --model --decode-us $us
  run -i "$streams/qcif_10s.264" --paced --model --decode-us $us
done
