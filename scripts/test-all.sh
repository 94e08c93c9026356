#!/usr/bin/env bash
# Sets up, checks the includes and the format of every C/C++ file, builds every build and
# runs every test suite; exits non-zero when anything failed. The order makes the Windows
# DLLs exist before the Linux suites run, since one Linux test checks their export and
# import tables.
#   linux       gcc, warnings as errors: built, to prove that it builds cleanly
#   linux-clang clang, warnings as errors: the plug-in alone built (seconds, not minutes)
#   windows     mingw-w64 cross build: built; its ctest suite run when it has tests
#   linux-asan  AddressSanitizer + UndefinedBehaviorSanitizer: the whole suite
#   linux-tsan  ThreadSanitizer: the suites labelled "concurrency"
#   linux-fuzz  clang with libFuzzer: the fuzz targets alone, each fuzzing for a few seconds
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh || exit 1

jobs=$(nproc)
failed=()

step() {
  local name=$1
  shift
  echo "==== ${name}"
  if ! "$@"; then
    echo "==== FAILED: ${name}"
    failed+=("${name}")
    return 1
  fi
}

# ctest with its output shown and its summary added to the totals printed at the end.
passed=0
failed_tests=0
run_ctest() {
  local log summary failures total
  log=$(mktemp)
  ctest "$@" 2>&1 | tee "${log}"
  local status=${PIPESTATUS[0]}
  summary=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests* failed out of \([0-9]*\)$/\1 \2/p' "${log}" | tail -n 1)
  rm -f "${log}"
  if [ -n "${summary}" ]; then
    read -r failures total <<<"${summary}"
    passed=$((passed + total - failures))
    failed_tests=$((failed_tests + failures))
  fi
  return "${status}"
}

# A check that is not a ctest suite, added to the closing totals as one test.
run_check() {
  if "$@"; then
    passed=$((passed + 1))
    return 0
  fi
  failed_tests=$((failed_tests + 1))
  return 1
}

configure_and_build() {
  local preset=$1
  shift
  cmake --preset "${preset}" >/dev/null && cmake --build --preset "${preset}" -j "${jobs}" "$@"
}

# The programs of the asan build's tests labelled "concurrency", as build targets (each
# program is named after its target). Only programs that the build makes count: ctest also
# lists the fixtures that those tests need, which are scripts.
concurrency_targets() {
  local bin=$PWD/build/linux-asan/bin/
  ctest --test-dir build/linux-asan -L concurrency -N -V |
    sed -n "s|^[0-9]*: Test command: ${bin}\([^\" ]*\).*|\1|p" | sort -u | tr '\n' ' '
}

# Includes point one way (CONTRIBUTING.md); a fraction of a second.
step "include layers" bash scripts/check_layers.sh
# Every tracked C/C++ file as .clang-format says (a failure counts in the totals); seconds.
step "format" run_check bash scripts/check_format.sh
step "build linux" configure_and_build linux
step "build linux-clang (plug-in)" configure_and_build linux-clang --target qdx_amf_core qdx_amf
step "build windows" configure_and_build windows
if step "build linux-asan" configure_and_build linux-asan; then
  step "test linux-asan" run_ctest --preset linux-asan -j "${jobs}"
  # A short damaged-stream sweep (scripts/damage_sweep.py; longer runs by hand): 60 damaged
  # streams, each decoded twice, within seconds; a crash, hang, leak, failed frame check or
  # output that differs between the two decodings fails it.
  step "damage sweep (short)" python3 scripts/damage_sweep.py --runs 60 --seed ci --jobs 2 \
    --max-bytes 120000 --time-limit 60 --quiet
fi

# Each fuzz target for a few seconds from its stored corpus (longer runs by hand, see
# fuzz/CMakeLists.txt). New inputs go to a scratch folder; an input that makes a target fail
# is kept in build/linux-fuzz/ and fails the step.
fuzz_targets="fuzz_avc_config fuzz_avc_parser fuzz_datastream fuzz_plugin"
short_fuzz() {
  local scratch target status=0
  scratch=$(mktemp -d) || return 1
  for target in ${fuzz_targets}; do
    mkdir -p "${scratch}/${target}"
    if ! "build/linux-fuzz/bin/${target}" -max_total_time=3 -timeout=20 -max_len=4096 \
      -artifact_prefix="build/linux-fuzz/${target}-" "${scratch}/${target}" "fuzz/corpus/${target#fuzz_}" \
      >"${scratch}/${target}.log" 2>&1; then
      tail -n 40 "${scratch}/${target}.log"
      echo "${target}: failed"
      status=1
    else
      echo "${target}: $(grep -o 'Done [0-9]* runs' "${scratch}/${target}.log")"
    fi
  done
  rm -rf "${scratch}"
  return ${status}
}
# shellcheck disable=SC2086  # one target per word
if step "build linux-fuzz" configure_and_build linux-fuzz --target ${fuzz_targets}; then
  step "fuzz (short)" short_fuzz
fi

if [ -d build/linux-asan ]; then
  targets=$(concurrency_targets)
  if [ -n "${targets}" ]; then
    # shellcheck disable=SC2086  # one target per word
    if step "build linux-tsan" configure_and_build linux-tsan --target ${targets}; then
      step "test linux-tsan (concurrency)" run_ctest --preset linux-tsan -L concurrency -j "${jobs}"
    fi
  fi
fi

if [ -d build/windows ]; then
  if ctest --preset windows -N | grep -q "Total Tests: 0"; then
    echo "==== windows: no tests registered"
  else
    step "test windows" run_ctest --preset windows
  fi
fi

# The closing count of every ctest run above; a step that failed without running tests
# (a build) shows in the list of failed steps.
echo "tests: ${passed} passed, ${failed_tests} failed"
if [ ${#failed[@]} -ne 0 ]; then
  printf '==== %s\n' "FAILED STEPS:" "${failed[@]}"
  exit 1
fi
echo "==== all builds and test suites passed"
