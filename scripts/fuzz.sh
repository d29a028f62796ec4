#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time. Fails on any crash,
# leak, sanitizer report or broken invariant. The seed corpus in fuzz/corpus/ is read, never
# written: new inputs go to a scratch folder, and failing inputs are kept in build-fuzz/artifacts.
#
# Usage: scripts/fuzz.sh [seconds per target, default 60]
#        scripts/fuzz.sh --count    prints how many targets a run fuzzes
set -euo pipefail

# Each name is a target fuzz_<name> with its seed corpus in fuzz/corpus/<name>.
targets=(load_comma split lookups search read_zip validate_list edition_files addresses csv_sheet xlsx_sheet labels)
if [ "${1:-}" = --count ]; then
    echo "${#targets[@]}"
    exit 0
fi

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MILTEA_FUZZ_BUILD:-$root/build-fuzz}"
jobs="${MILTEA_JOBS:-2}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMILTEA_FUZZ=ON -DMILTEA_TESTS=OFF -DMILTEA_GUI=OFF -DMILTEA_WERROR=ON >/dev/null
echo "== building ${#targets[@]} fuzz targets with clang into $build"
cmake --build "$build" -j"$jobs" --target "${targets[@]/#/fuzz_}"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/artifacts"

# Fuzzes one target into its own scratch corpus; prints libFuzzer's summary, or its whole log and
# where the failing input is when it fails.
fuzz_one() {
    local target=$1
    mkdir -p "$scratch/$target"
    # The fuzzer's progress goes to a log, shown whole only when the run fails.
    local log="$scratch/$target.log"
    if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 \
        "$scratch/$target" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
        echo "fuzz_$target: $(grep -E '^Done [0-9]+ runs' "$log" || echo done)"
    else
        cat "$log" >&2
        echo "fuzz_$target FAILED; the failing input is in $build/artifacts/" >&2
        return 1
    fi
}

# The targets run side by side, as many at a time as there are jobs; each still gets its full time.
status=0
running=()
for target in "${targets[@]}"; do
    if [ "${#running[@]}" -ge "$jobs" ]; then
        wait "${running[0]}" || status=1
        running=("${running[@]:1}")
    fi
    echo "== fuzz_$target for ${seconds} s ($(date +%H:%M:%S))"
    fuzz_one "$target" &
    running+=("$!")
done
for pid in "${running[@]}"; do
    wait "$pid" || status=1
done
exit "$status"
