#!/usr/bin/env python3
"""Damaged-stream sweep: qdx-play on mutated streams under the sanitizers.

Each run takes one stream (the shared H.264 streams and the suite's generated H.264, HEVC 8/10-bit,
MPEG-2 and AV1 streams, raw and in containers), damages it in one of the ways below, and decodes
it twice with the same options through the plug-in with qdx-play from an AddressSanitizer build,
each time within a time limit. Everything a run does follows from the seed and the run's number,
so a run can be made again alone (--only N, --keep DIR).

Damage: bit flips, a truncation, a zeroed range, shuffled ranges, absurd parameter sets (bytes of
H.264 SPS/PPS, HEVC VPS/SPS/PPS, MPEG-2 sequence headers or the AV1 sequence header overwritten
with 0x00, 0xFF or random bytes), garbage appended. Options: the host's device (Direct3D 11,
Direct3D 9, none), H.264 cut into pieces of a random size, a seek (Reset and go on from a key
frame), and in some runs a fault script of the runtime stand-in (an allocation or a submission
failing in the middle of the stream).

Counted: crashes (a signal or a sanitizer's report other than a leak), hangs (the time limit),
leaks (LeakSanitizer, or AMF or Direct3D objects left after Destroy), frame check failures (qdx-play
exit 3), and non-repeatable output: the two runs' frames differ. A difference in the frames'
times alone is counted apart: the plug-in stamps each picture with the smallest time waiting when
its worker gets the picture, and a damaged container's times going down make that depend on
timing; so are runs whose framemd5 dropped frames whose times went back, which leaves no list of
pictures to compare. Runs with a fault script are not compared, as the stand-in numbers the calls of some
methods (SubmitInput, QueryOutput, AllocSurface) by how the threads met.

Exit status: 0 when nothing was counted but those apart, 1 otherwise, 2 on bad use.
"""

import argparse
import concurrent.futures
import glob
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

RAW_EXTENSIONS = {".264": "h264", ".h264": "h264", ".jsv": "h264", ".hevc": "hevc", ".m2v": "mpeg2", ".obu": "av1"}
CONTAINER_EXTENSIONS = {".mp4", ".mkv", ".ts", ".ivf"}
DEVICES = [[], ["--d3d9"], ["--no-device"]]
CHUNK_SIZES = [1, 7, 188, 1000, 4096]
# Runtime methods whose failure a decoder meets in the middle of a stream, and what they give.
FAULT_METHODS = ["AMFContext::AllocSurface", "AMFContext::AllocBuffer", "AMFComponent::SubmitInput",
                 "AMFComponent::QueryOutput"]
BAD_FINDINGS = ("crash", "hang", "leak", "check", "nonrepeatable")
MUTATIONS = ["bitflip", "truncate", "zero", "shuffle", "params", "garbage"]
SANITIZER_OPTIONS = {
    "ASAN_OPTIONS": "detect_leaks=1:exitcode=86:abort_on_error=0:handle_abort=1",
    "UBSAN_OPTIONS": "halt_on_error=1:print_stacktrace=1:exitcode=87",
    "LSAN_OPTIONS": "exitcode=88",
}


def parameter_set_offsets(data, codec):
    """Offsets of the first payload byte of each parameter set (or sequence header)."""
    offsets = []
    if codec == "av1":
        # A temporal delimiter followed by a sequence header OBU with its size field.
        for match in re.finditer(b"\x12\x00\x0a", data):
            offsets.append(match.end() + 1)
        return offsets
    for match in re.finditer(b"\x00\x00\x01", data):
        at = match.end()
        if at >= len(data):
            break
        header = data[at]
        if codec == "h264" and header & 0x1F in (7, 8):
            offsets.append(at + 1)
        elif codec == "hevc" and (header >> 1) & 0x3F in (32, 33, 34):
            offsets.append(at + 2)
        elif codec == "mpeg2" and header in (0xB3, 0xB5):
            offsets.append(at + 1)
    return offsets


def mutate(data, codec, rng):
    """The stream damaged in one way, and that way's name."""
    data = bytearray(data)
    kind = rng.choice(MUTATIONS)
    size = len(data)
    if kind == "bitflip":
        for _ in range(rng.randint(1, 64)):
            data[rng.randrange(size)] ^= 1 << rng.randrange(8)
    elif kind == "truncate":
        del data[rng.randrange(1, size):]
    elif kind == "zero":
        start = rng.randrange(size)
        end = min(size, start + rng.randint(1, 4096))
        data[start:end] = bytes(end - start)
    elif kind == "shuffle":
        span = rng.randint(16, 4096)
        starts = sorted(rng.randrange(max(1, size - span)) for _ in range(rng.randint(2, 6)))
        pieces = [bytes(data[start:start + span]) for start in starts]
        rng.shuffle(pieces)
        for start, piece in zip(starts, pieces):
            data[start:start + len(piece)] = piece
        data = data[:size]
    elif kind == "params":
        offsets = parameter_set_offsets(data, codec)
        if not offsets:  # no parameter set found: flip bits instead
            return mutate(bytes(data), codec, rng)
        for offset in rng.sample(offsets, rng.randint(1, min(4, len(offsets)))):
            fill = rng.choice([0x00, 0xFF, None])
            for at in range(offset + rng.randrange(4), min(size, offset + rng.randint(4, 24))):
                data[at] = rng.randrange(256) if fill is None else fill
    elif kind == "garbage":
        data += bytes(rng.randrange(256) for _ in range(rng.randint(1, 65536)))
    return bytes(data), kind


def find_streams(shared, generated, max_bytes):
    streams = []
    for path in sorted(glob.glob(os.path.join(shared, "h264", "*"))) + sorted(glob.glob(os.path.join(generated, "*"))):
        name = os.path.basename(path)
        extension = os.path.splitext(name)[1]
        if not os.path.isfile(path) or os.path.getsize(path) > max_bytes:
            continue
        if extension in RAW_EXTENSIONS:
            streams.append((path, RAW_EXTENSIONS[extension], True))
        elif extension in CONTAINER_EXTENSIONS:
            codec = "h264" if name.startswith("h264") else "hevc" if name.startswith("hevc") else \
                "mpeg2" if name.startswith("mpeg2") else "av1"
            streams.append((path, codec, False))
    return streams


def plan_run(seed, number, streams):
    """What run `number` does: its stream, damage and options, all from the seed."""
    rng = random.Random(f"{seed}:{number}")
    path, codec, raw = rng.choice(streams)
    with open(path, "rb") as source:
        damaged, kind = mutate(source.read(), codec, rng)
    device = rng.choice(DEVICES)
    options = list(device)
    cut = ""
    if codec == "h264" and raw and rng.random() < 0.3:
        chunk = rng.choice(CHUNK_SIZES if len(damaged) < 60000 else CHUNK_SIZES[1:])
        options += ["--chunk", str(chunk)]
        cut = f"chunk {chunk}"
    elif rng.random() < 0.25:
        packet = rng.randint(1, 40)
        options += ["--seek", str(packet)]
        cut = f"seek {packet}"
    fault = None
    if rng.random() < 0.15:
        fault = f"{rng.choice(FAULT_METHODS)},{rng.randint(1, 60)},{rng.randint(1, 3)}"
        options += ["--fault", fault]
    description = f"run {number}: {os.path.basename(path)} {kind}, {device[0][2:] if device else 'd3d11'}" + \
        (f", {cut}" if cut else "") + (f", fault {fault}" if fault else "")
    return damaged, os.path.splitext(path)[1], options, fault is not None, description


def run_once(qdx_play, input_path, options, output, time_limit, env):
    command = [qdx_play, "-i", input_path, "-f", "framemd5", "-o", output] + options
    started = time.monotonic()
    try:
        result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, timeout=time_limit, env=env)
    except subprocess.TimeoutExpired:
        return "hang", "", time.monotonic() - started
    stderr = result.stderr.decode(errors="replace")
    code = result.returncode
    if "ERROR: LeakSanitizer" in stderr or "after Destroy:" in stderr:
        outcome = "leak"
    elif code < 0 or "ERROR: AddressSanitizer" in stderr or "runtime error:" in stderr or code in (86, 87):
        outcome = "crash"
    elif code == 3:
        outcome = "check"
    elif code in (0, 1, 2):
        outcome = f"exit{code}"
    else:
        outcome = "crash"
    return outcome, stderr, time.monotonic() - started


def frame_lines(path):
    """(time, hash) of each frame line of a framemd5 file."""
    frames = []
    if os.path.exists(path):
        with open(path, errors="replace") as output:
            for line in output:
                if line.startswith("#"):
                    continue
                fields = [field.strip() for field in line.split(",")]
                if len(fields) >= 6:
                    frames.append((fields[1], fields[5]))
    return frames


def sweep_one(args, number, streams, workdir, env):
    damaged, extension, options, faulted, description = plan_run(args.seed, number, streams)
    input_path = os.path.join(workdir, f"run{number}{extension}")
    with open(input_path, "wb") as out:
        out.write(damaged)
    outputs = [os.path.join(workdir, f"run{number}.{attempt}.framemd5") for attempt in (0, 1)]
    results = [run_once(args.qdx_play, input_path, options, outputs[attempt], args.time_limit, env)
               for attempt in (0, 1)]
    outcomes = [result[0] for result in results]
    findings = [outcome for outcome in ("crash", "hang", "leak", "check") if outcome in outcomes]
    if not findings and not faulted:
        first, second = frame_lines(outputs[0]), frame_lines(outputs[1])
        if outcomes[0] != outcomes[1]:
            findings.append("nonrepeatable")
        elif [h for _, h in first] != [h for _, h in second]:
            # Frames dropped for times going back leave no list of pictures to compare.
            dropped = any("not written as their times" in result[1] for result in results)
            findings.append("undetermined" if dropped else "nonrepeatable")
        elif first != second:
            findings.append("timesonly")
    keep = any(finding in BAD_FINDINGS for finding in findings)
    if keep and args.keep:
        os.makedirs(args.keep, exist_ok=True)
        shutil.copy(input_path, os.path.join(args.keep, os.path.basename(input_path)))
        for attempt, result in enumerate(results):
            with open(os.path.join(args.keep, f"run{number}.{attempt}.stderr"), "w") as log:
                log.write(" ".join(["qdx-play", "-i", os.path.basename(input_path)] + options) + "\n" + result[1])
            if os.path.exists(outputs[attempt]):
                shutil.copy(outputs[attempt], args.keep)
    for path in [input_path] + outputs:
        if os.path.exists(path):
            os.remove(path)
    return number, description, outcomes, findings, faulted, max(result[2] for result in results)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(root, "build", "linux-asan"),
                        help="the sanitizer build whose bin/qdx-play runs (default build/linux-asan)")
    parser.add_argument("--shared", default=os.path.join(root, "..", "shared", "streams"),
                        help="the shared streams (default ../shared/streams beside the checkout)")
    parser.add_argument("--runs", type=int, default=200, help="runs, each decoding twice (default 200)")
    parser.add_argument("--first", type=int, default=0, help="number of the first run (default 0)")
    parser.add_argument("--only", type=int, help="make run N alone again")
    parser.add_argument("--seed", default="14", help="the seed of every choice (default 14)")
    parser.add_argument("--jobs", type=int, default=2, help="runs at a time (default 2)")
    parser.add_argument("--time-limit", type=float, default=60.0, help="seconds per decoding (default 60)")
    parser.add_argument("--max-bytes", type=int, default=1 << 20, help="streams larger than this are left out")
    parser.add_argument("--keep", help="a folder for the inputs and logs of runs with findings")
    parser.add_argument("--quiet", action="store_true", help="print findings and the totals only")
    parser.add_argument("--allow-nonrepeatable", action="store_true",
                        help="count non-repeatable outputs without failing for them")
    args = parser.parse_args()

    args.qdx_play = os.path.join(args.build, "bin", "qdx-play")
    if not os.access(args.qdx_play, os.X_OK):
        print(f"damage sweep: no {args.qdx_play}; build the linux-asan preset first", file=sys.stderr)
        return 2
    generated = os.path.join(args.build, "streams")
    if not glob.glob(os.path.join(generated, "*.hevc")):
        subprocess.run(["sh", os.path.join(root, "tests", "streams", "make_streams.sh"), generated, args.shared],
                       check=True)
    streams = find_streams(args.shared, generated, args.max_bytes)
    if not streams:
        print("damage sweep: no streams found", file=sys.stderr)
        return 2
    env = dict(os.environ, **SANITIZER_OPTIONS)
    numbers = [args.only] if args.only is not None else range(args.first, args.first + args.runs)

    totals = {name: 0 for name in BAD_FINDINGS + ("timesonly", "undetermined")}
    outcome_counts = {}
    faulted_runs = 0
    slowest = 0.0
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="damage_sweep_") as workdir, \
            concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(sweep_one, args, number, streams, workdir, env) for number in numbers]
        for future in concurrent.futures.as_completed(futures):
            number, description, outcomes, findings, faulted, seconds = future.result()
            faulted_runs += faulted
            slowest = max(slowest, seconds)
            for outcome in outcomes:
                outcome_counts[outcome] = outcome_counts.get(outcome, 0) + 1
            for finding in findings:
                totals[finding] += 1
            if findings or not args.quiet:
                print(f"{description}: {'/'.join(outcomes)}" + (f" -> {', '.join(findings)}" if findings else ""),
                      flush=True)
    elapsed = time.monotonic() - started
    runs = len(numbers)
    print(f"damage sweep, seed {args.seed}, runs {numbers[0]}..{numbers[-1]}: {runs} runs, {2 * runs} decodings "
          f"in {elapsed:.0f} s (slowest {slowest:.1f} s); {faulted_runs} runs with a fault script")
    print("decodings by exit: " + ", ".join(f"{name} {count}" for name, count in sorted(outcome_counts.items())))
    print(f"crashes {totals['crash']}, hangs {totals['hang']}, leaks {totals['leak']}, "
          f"frame check failures {totals['check']}, non-repeatable outputs {totals['nonrepeatable']} "
          f"(times alone differing: {totals['timesonly']}; pictures not comparable as frames were dropped for "
          f"times going back: {totals['undetermined']})")
    bad = sum(totals[name] for name in BAD_FINDINGS if name != "nonrepeatable" or not args.allow_nonrepeatable)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
