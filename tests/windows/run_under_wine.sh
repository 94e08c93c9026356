#!/bin/bash
# Runs the Windows test program under Wine, in phases that need different machines:
#   1. an AMD adapter (PCI 1002:67DF) set through Wine's registry: everything but 2 to 4;
#   2. a copy of the program's directory without amfrt64.dll: MissingRuntime.*;
#   3. an NVIDIA adapter (10DE:1C03): OtherVendor.*;
#   4. with PACKAGE_ZIP, the packaged qdx_amf.dll unpacked into a host's folder with the
#      program and the host's libraries: the module, catalogue and release checks.
# Every wine command runs in one X session with one wine server, in a fresh prefix made
# inside the build tree; the server is ended at the end, whatever happened, since
# Direct3D fails in a later session otherwise. One run at a time uses a work directory:
# a second run waits for the first. Exits non-zero when any phase fails.
#
# Usage: run_under_wine.sh BIN_DIR TEST_PROGRAM WORK_DIR [PACKAGE_ZIP]
set -u

if [ "${1:-}" != "--in-x-session" ]; then
  [ $# -eq 3 ] || [ $# -eq 4 ] || { echo "usage: $0 BIN_DIR TEST_PROGRAM WORK_DIR [PACKAGE_ZIP]" >&2; exit 2; }
  command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (Debian package xvfb)" >&2; exit 2; }
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --in-x-session "$@"
fi
shift
bin_dir=$1 program=$2 work_dir=$3 package_zip=${4:-}

wine=${QDX_WINE:-/usr/lib/wine/wine64}
wineserver=${QDX_WINESERVER:-/usr/lib/wine/wineserver}
for tool in "$wine" "$wineserver"; do
  [ -x "$tool" ] || { echo "$tool is missing (Debian package wine64)" >&2; exit 2; }
done

# A second run in the same build tree (two ctest runs at once) would delete the prefix and
# the copies that this one runs from, and fail it at random. The lock is inherited by the
# wine server and every wine process, so it is held until the last of them has ended.
mkdir -p "$(dirname "$work_dir")"
exec 9>"$work_dir.lock"
if ! flock -n 9; then
  echo "=== another run uses $work_dir; waiting for it to end"
  flock -w 300 9 || { echo "$work_dir is still in use after 300 s" >&2; exit 1; }
fi
rm -rf "$work_dir"
export WINEPREFIX="$work_dir/prefix" WINEARCH=win64 WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
# No Mono or Gecko installation in the new prefix: nothing here needs them. No debugger
# either: a program that crashes then ends at once with an error instead of waiting in it.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
trap '"$wineserver" -k 2>/dev/null; "$wineserver" -w 2>/dev/null' EXIT

# One wine server for the whole session, kept until the trap above ends it.
"$wineserver" -p
set_adapter() {
  local key='HKCU\Software\Wine\Direct3D'
  "$wine" reg add "$key" /v VideoPciVendorID /t REG_DWORD /d "$1" /f >/dev/null &&
    "$wine" reg add "$key" /v VideoPciDeviceID /t REG_DWORD /d "$2" /f >/dev/null
}

# What an exit status of the phase's command says: timeout's 124, a signal, or the code.
describe_status() {
  if [ "$1" -eq 124 ]; then
    echo "timed out"
  elif [ "$1" -gt 128 ]; then
    echo "ended by signal $(($1 - 128)) (SIG$(kill -l $(($1 - 128)) 2>/dev/null))"
  else
    echo "exit $1"
  fi
}

failed=0
# Wine's errors ("0124:err:module:..."), which the phases keep out of their output and show
# when a phase fails: a program that ends before its first test (a DLL that does not load, a
# start-up that fails) says nothing else about why.
wine_error='^[0-9a-f]{4,}:err:'
run_phase() {  # NAME DIRECTORY GTEST_FILTER
  local started=$SECONDS status log="$work_dir/$1.log"
  echo "=== phase: $1"
  (cd "$2" && WINEDEBUG=-all,err+all timeout -k 10 300 "$wine" "$2/$program" --gtest_filter="$3") 2>&1 |
    tee "$log" | grep --line-buffered -v -E "$wine_error"
  status=${PIPESTATUS[0]}
  # A filter that no longer matches (a renamed test) must not pass as an empty phase.
  if grep -q "Running 0 tests" "$log"; then
    echo "=== phase $1 ran no test"
    status=1
  fi
  echo "=== phase $1: $(describe_status "$status"), $((SECONDS - started)) s"
  [ "$status" -eq 0 ] && return
  failed=1
  grep -q '^\[==========\] Running' "$log" || echo "=== phase $1 ended before its first test"
  if grep -q -E "$wine_error" "$log"; then
    echo "=== Wine's errors in phase $1 (the last 40):"
    grep -E "$wine_error" "$log" | tail -n 40
  fi
}

started=$SECONDS
"$wine" wineboot --init || { echo "cannot make the Wine prefix" >&2; exit 1; }
set_adapter 0x1002 0x67df || { echo "cannot set Wine's adapter identity" >&2; exit 1; }
echo "=== prefix ready in $((SECONDS - started)) s"
# Cases of the Win32 layer's suite (tests/winapi, built into this program) that Wine answers
# otherwise: left out here, kept in the Linux suite. Where Windows is documented, it is said;
# the others are formatting of what the plug-in never formats, or is not known here.
wine_departures=(
  # Windows fails both with ERROR_INVALID_FLAGS / ERROR_INVALID_PARAMETER; Wine converts.
  '*ToWideTest.ConvertsWithTheGivenLength/Utf8UnknownFlag'
  WideCharToMultiByte.Utf8TakesNoDefaultCharacter
  # Wine gives one U+FFFD for ED A0 (a surrogate's lead) where the layer gives two; which
  # one Windows gives is not established here.
  '*ToWideTest.ConvertsWithTheGivenLength/Utf8InvalidBecomesReplacement'
  # msvcrt.dll, which the Windows build links: it stores %n's count (through the 1 passed,
  # a crash), widens %hs bytes unchanged in the C locale (the layer through Windows-1252, as
  # wsprintfW does), knows no hh, writes three exponent digits, and drops the % of an
  # unknown conversion.
  '*WideFormatTest.Formats/CountIsNotStored'
  '*WideFormatTest.Formats/NarrowAnsiIsWindows1252'
  '*WideFormatTest.Formats/ShortAndChar'
  '*WideFormatTest.Formats/Floats'
  '*WideFormatTest.Formats/PercentAndUnknown'
  # Buffer edges: Wine's wsprintfW returns 1024 for a cut text, its _vsnwprintf measures
  # into a null buffer of nonzero size.
  WsprintfW.CutsAt1024UnitsWithTheNul
  Vsnwprintf.NullBufferWithRoomIsRefused
  # Not a departure: the layer's own limits (no absolute due times, no periods), which
  # Windows does not have.
  WaitableTimer.WhatIsNotSupportedIsRefused
)
departures=$(IFS=:; echo "${wine_departures[*]}")
run_phase amd-adapter "$bin_dir" "-*MissingRuntime.*:*OtherVendor.*:*PackagedModule.*:$departures"

if [ -n "$package_zip" ]; then
  # The package as a host vendor unpacks it, the DLL placed beside the host's libraries.
  packaged="$work_dir/packaged"
  mkdir -p "$packaged"
  if (cd "$packaged" && cmake -E tar xf "$package_zip"); then
    product=$(find "$packaged" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    cp "$bin_dir/$program" "$bin_dir/ZR_Log.DLL" "$bin_dir/GpuSurvey.dll" "$bin_dir/amfrt64.dll" \
      "$bin_dir/libvantadec.dll" "$product"/ || failed=1
    run_phase packaged "$product" "ShippedModule.*:Catalogue.*:VersionResource.*:PackagedModule.*"
  else
    echo "=== cannot unpack $package_zip"
    failed=1
  fi
fi

# The program, the plug-in and the host's libraries, but no AMF runtime.
without_runtime="$work_dir/bin-without-amfrt"
mkdir -p "$without_runtime"
cp "$bin_dir/$program" "$bin_dir/qdx_amf.dll" "$bin_dir/ZR_Log.DLL" "$bin_dir/GpuSurvey.dll" "$without_runtime"/ ||
  failed=1
run_phase no-amf-runtime "$without_runtime" "*MissingRuntime.*"

set_adapter 0x10de 0x1c03 || { echo "cannot set Wine's adapter identity" >&2; exit 1; }
run_phase other-vendor "$bin_dir" "*OtherVendor.*"

echo "=== Windows suite: $([ $failed -eq 0 ] && echo passed || echo FAILED) in $((SECONDS - started)) s"
exit $failed
