#!/bin/bash
# Load and split of the real list and of a list a hundred times its size, each in a fresh process:
# the seconds and the peak memory beyond the process's baseline, and how the large list's figures
# compare with the real list's. Target: both at most 110 times the real list's.
#
#   bench/scale.sh [BUILD] [TIMES] [RUNS]
#
# BUILD defaults to build (configured with -DMILTEA_BENCH=ON -DCMAKE_BUILD_TYPE=Release); TIMES
# to 100; each size is measured RUNS times (default 3) and the medians are compared. The large
# list (about 300 MB for 100 times) is written into a temporary folder and removed at the end.
set -euo pipefail
export LC_ALL=C

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build=${1:-$root/build}
times=${2:-100}
runs=${3:-3}
memory=$build/bench/miltea_bench_memory

need_programs "$memory"
make_work
"$memory" prepare "$work/1" 1
"$memory" prepare "$work/$times" "$times"

# The median of a figure over the runs of one size.
figure() {
    local size=$1 key=$2
    for ((run = 0; run < runs; run++)); do
        "$memory" measure "$work/$size"
    done | sed -E "s/.*\"$key\": ([0-9.]+).*/\1/" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

small_s=$(figure 1 load_split_seconds)
large_s=$(figure "$times" load_split_seconds)
small_peak=$(( $(figure 1 peak_kib) - $(figure 1 baseline_kib) ))
large_peak=$(( $(figure "$times" peak_kib) - $(figure "$times" baseline_kib) ))
awk -v t="$times" -v a="$small_s" -v b="$large_s" -v m="$small_peak" -v n="$large_peak" 'BEGIN {
    printf "load + split:  1x %.3f s, %dx %.3f s, ratio %.1f (target <= %d)\n", a, t, b, b / a, t * 1.1
    printf "peak memory:   1x %d KiB, %dx %d KiB, ratio %.1f (target <= %d)\n", m, t, n, n / m, t * 1.1
}'
