#!/usr/bin/env bash
# Installs the Debian packages that the project needs to build, test and run, with
# apt-get. Does nothing when they are all installed already. Runs as root, or through
# sudo when it is at hand.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config              # the Linux build
  clang libclang-rt-14-dev clang-format        # clang, libFuzzer for fuzz/, the format check
  libgtest-dev libgmock-dev libbenchmark-dev    # tests and benchmarks
  ffmpeg libavcodec-dev libavformat-dev libavutil-dev libdav1d-dev  # decoding stand-in, qdx-play, test streams
  g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix  # the Windows cross build
  wine wine64 xvfb xauth                        # running the Windows build's tests
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "setup: missing packages (${missing[*]}); run this script as root to install them" >&2
    exit 1
  fi
  as_root=(sudo)
fi
echo "setup: installing ${missing[*]}"
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
