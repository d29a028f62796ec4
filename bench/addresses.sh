#!/usr/bin/env bash
# The list of ordinary postal codes (Japan Post's ken_all ZIP beside the project in ../shared/data),
# in one run of its benchmark: building the index against reading and decoding KEN_ALL.CSV once,
# with the general converter and with the build's own table decoder (target at most 2x), and
# against Python's csv module reading it (target at least 10x faster); the index's size against
# the list's (at most 1x); addresses answered per second (at least 200,000); code to places.
# Prints the figures against their targets and fails when one is missed.
#
#   bench/addresses.sh [BUILD]
#
# BUILD defaults to build-bench (configured with -DMILTEA_BENCH=ON -DCMAKE_BUILD_TYPE=Release).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build="${1:-$root/build-bench}"
program="$build/bench/miltea_bench_addresses"

need_real_file "$shared_data/ken_all-2026-03-31.zip"
need_programs "$program"

make_work
"$program" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/bench.json" --benchmark_out_format=json

python3 - "$work/bench.json" <<'PY'
import json, sys

runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
missed = []

def run(name):
    # A benchmark measured in real time, with the whole process's CPU, is named so in its results.
    return name if name in runs else name + "/process_time/real_time"

def ms(name, kind="real_time"):
    b = runs[run(name)]
    return b[kind] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]

def check(label, value, good, unit):
    ok = good(value)
    print(f"  {label:<58} {value:12.3f} {unit:<4} {'ok' if ok else 'MISSED'}")
    if not ok:
        missed.append(label)

print("\nMedians of 3, wall clock and CPU (this process, all its threads; Python's is a whole process, wall clock):")
for name in ("BM_KenAll_ReadAndDecode", "BM_KenAll_ReadAndDecodeByTable", "BM_KenAll_BuildIndex",
             "BM_KenAll_BuildIndexOnOneThread", "BM_KenAll_BuildAndKeepIndex",
             "BM_KenAll_OpenKeptIndex", "BM_KenAll_OpenAndFindOnce", "BM_KenAll_FindAddresses",
             "BM_KenAll_PlacesOfCode"):
    print(f"  {name:<58} {ms(name):12.3f} ms {ms(name, 'cpu_time'):10.3f} ms CPU")
python = ms("BM_KenAll_PythonCsv/iterations:3")
python_cpu = runs["BM_KenAll_PythonCsv/iterations:3"]["python_cpu_ms"]
print(f"  {'BM_KenAll_PythonCsv':<58} {python:12.3f} ms {python_cpu:10.3f} ms CPU")
for kind in ("real_time", "cpu_time"):
    check(f"index build / read and decode ({kind}), target <= 2", ms("BM_KenAll_BuildIndex", kind)
          / ms("BM_KenAll_ReadAndDecode", kind), lambda v: v <= 2, "x")
    # Against the fastest decoding the program has (the build's own table), the stricter reading.
    check(f"index build / read and decode by table ({kind}), target <= 2", ms("BM_KenAll_BuildIndex", kind)
          / ms("BM_KenAll_ReadAndDecodeByTable", kind), lambda v: v <= 2, "x")
check("Python's csv / index build (wall), target >= 10", python / ms("BM_KenAll_BuildIndex"), lambda v: v >= 10, "x")
check("Python's csv / index build (CPU), target >= 10", python_cpu / ms("BM_KenAll_BuildIndex", "cpu_time"),
      lambda v: v >= 10, "x")
keep = runs[run("BM_KenAll_BuildAndKeepIndex")]
check("index bytes / list bytes, target <= 1", keep["index_bytes"] / keep["list_bytes"], lambda v: v <= 1, "x")
check("addresses per second, target >= 200000", runs["BM_KenAll_FindAddresses"]["items_per_second"],
      lambda v: v >= 200000, "/s")
check("code to places, microseconds each (CPU)", 1000 * ms("BM_KenAll_PlacesOfCode", "cpu_time") / 5,
      lambda v: v < 10, "us")
if missed:
    print("\nMissed: " + ", ".join(missed))
    sys.exit(1)
print("\nAll targets met.")
PY
