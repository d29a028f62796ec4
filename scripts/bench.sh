#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them on Japan Post's real list (beside the project in
# ../shared/data/JIGYOSYO.CSV): load and split against a plain file copy (at most twice the copy
# into one file per prefecture), peak memory, the lookups, importing Japan Post's ZIP, and the
# establishment search. Prints the figures against their targets and fails when one is missed.
#
# Usage: scripts/bench.sh [extra Google Benchmark arguments]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../bench/common.sh"
build="${MILTEA_BENCH_BUILD:-$root/build-bench}"
jobs="${MILTEA_JOBS:-2}"

need_real_file "$shared_data/JIGYOSYO.CSV"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMILTEA_BENCH=ON -DMILTEA_TESTS=OFF -DMILTEA_GUI=OFF \
    >/dev/null
cmake --build "$build" -j"$jobs" --target miltea_bench miltea_bench_memory miltea_bench_search_memory

make_work
scratch=$work

"$build/bench/miltea_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_out="$scratch/bench.json" --benchmark_out_format=json "$@"

for times in 1 10; do
    "$build/bench/miltea_bench_memory" prepare "$scratch/list$times" "$times"
    "$build/bench/miltea_bench_memory" measure "$scratch/list$times" >"$scratch/memory$times.json"
done

for times in 1 100; do
    "$build/bench/miltea_bench_search_memory" "$times" >"$scratch/search-memory$times.json"
done

python3 - "$scratch" <<'PY'
import json, pathlib, sys

scratch = pathlib.Path(sys.argv[1])
runs = {b["run_name"]: b for b in json.loads((scratch / "bench.json").read_text())["benchmarks"]
        if b.get("aggregate_name") == "median"}
missed = []

def ms(name, kind="real_time"):
    b = runs[name]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b[kind] * scale

def check(label, value, limit, unit):
    ok = value < limit
    print(f"  {label:<48} {value:9.3f} {unit:<3} target < {limit:g} {unit}  {'ok' if ok else 'MISSED'}")
    if not ok:
        missed.append(label)

print("\nLoad and split against plain copies of the same bytes (median of 3): into one file, and into")
print("one file per prefecture as the split writes them. Wall clock, then CPU:")
for times in (1, 10):
    for kind in ("real_time", "cpu_time"):
        split = ms(f"BM_LoadAndSplit/{times}", kind)
        one, per = ms(f"BM_PlainCopy/{times}", kind), ms(f"BM_PlainCopyPerPrefecture/{times}", kind)
        print(f"  {times:>2}x list {kind:<9}: load+split {split:8.2f} ms; copy {one:7.2f} ms (ratio {split / one:5.2f}), "
              f"copy per prefecture {per:7.2f} ms (ratio {split / per:5.2f})")
check("load+split / copy per prefecture, real list", ms("BM_LoadAndSplit/1") / ms("BM_PlainCopyPerPrefecture/1"), 2, "x")
check("load+split / copy into one file, real list", ms("BM_LoadAndSplit/1") / ms("BM_PlainCopy/1"), 3, "x")

print("\nPeak memory beyond the process baseline, in list sizes:")
for times in (1, 10):
    m = json.loads((scratch / f"memory{times}.json").read_text())
    print(f"  {times:>2}x list: {m['list_bytes'] / 1e6:.1f} MB, baseline {m['baseline_kib']} KiB, "
          f"peak {m['peak_kib']} KiB")
    check(f"peak memory / list size, {times}x list", m["ratio"], 3, "x")

print("\nLookups on the real list (median of 3, wall clock):")
for name in ("BM_GetCities_LargestPrefecture", "BM_GetPlaces_LargestCity", "BM_FindPostalCode_LastPlace",
             "BM_SearchByPostalCode_Crossing", "BM_SearchByPostalCode_NotFound"):
    check(name, ms(name), 1, "ms")
    print(f"  {'':<48} {ms(name, 'cpu_time'):9.3f} ms CPU")

print("\nImporting Japan Post's ZIP into a folder holding the newer list (median of 3), against unpacking")
print("the member and writing it in place; wall clock, then CPU:")
for name in ("BM_UnpackAndPlace", "BM_ImportZip", "BM_ImportStep_ReadZip", "BM_ImportStep_Validate",
             "BM_ImportStep_Compare", "BM_ImportStep_Replace"):
    print(f"  {name:<48} {ms(name):9.3f} ms  {ms(name, 'cpu_time'):9.3f} ms CPU")
check("import of the real ZIP (read, validate, compare, replace)", ms("BM_ImportZip"), 150, "ms")
print("\nEstablishment search (median of 3, wall clock; CPU beside):")
check("build the search data, real list", ms("BM_SearchBuild/1"), 30, "ms")
for name in ("OneWord", "TwoWords", "Reading", "Code", "NoMatch"):
    check(f"search {name}, real list", ms(f"BM_Search_{name}/1"), 2, "ms")
check("search MatchesNearlyAll, real list", ms("BM_Search_MatchesNearlyAll/1"), 20, "ms")
for name in ("OneWord", "TwoWords", "Reading", "Code", "NoMatch"):
    check(f"search {name}, 100x list", ms(f"BM_Search_{name}/100"), 200, "ms")
for name in ("BM_SearchBuild/1", "BM_Search_OneWord/1", "BM_Search_TwoWords/1", "BM_Search_MatchesNearlyAll/1",
             "BM_Search_OneWord/100", "BM_Search_MatchesNearlyAll/100", "BM_SearchBuild/100/iterations:2"):
    print(f"  {name:<48} {ms(name):9.3f} ms wall {ms(name, 'cpu_time'):9.3f} ms CPU")
for times in (1, 100):
    m = json.loads((scratch / f"search-memory{times}.json").read_text())
    check(f"search data / list size, {times}x list", m["ratio"], 3, "x")
    print(f"  {'':<48} peak {m['peak_ratio']:.2f}x, {m['resident_growth_kib']} KiB for {m['list_bytes'] / 1e6:.1f} MB")

if missed:
    print("\nMissed: " + ", ".join(missed))
    sys.exit(1)
print("\nAll targets met.")
PY
