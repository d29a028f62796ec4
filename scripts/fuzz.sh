#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time. Fails on any crash,
# leak, sanitizer report or broken invariant. The seed corpus in fuzz/corpus/ is read, never
# written: new inputs go to a scratch folder, and failing inputs are kept in build-fuzz/artifacts.
#
# Usage: scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MILTEA_FUZZ_BUILD:-$root/build-fuzz}"
jobs="${MILTEA_JOBS:-2}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMILTEA_FUZZ=ON -DMILTEA_TESTS=OFF -DMILTEA_GUI=OFF -DMILTEA_WERROR=ON >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_load_comma fuzz_split fuzz_lookups fuzz_search fuzz_csv_sheet fuzz_xlsx_sheet fuzz_labels fuzz_addresses

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/artifacts"

status=0
for target in load_comma split lookups search csv_sheet xlsx_sheet labels addresses; do
    echo "== fuzz_$target for ${seconds} s"
    mkdir -p "$scratch/$target"
    # The fuzzer's progress goes to a log, shown whole only when the run fails.
    log="$scratch/$target.log"
    if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 \
        "$scratch/$target" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
        grep -E '^Done [0-9]+ runs' "$log" || true
    else
        cat "$log" >&2
        echo "fuzz_$target FAILED; the failing input is in $build/artifacts/" >&2
        status=1
    fi
done
exit "$status"
