#!/bin/bash
# Times `miltea-lookup batch` as whole processes, side by side with its yardstick, the Python
# script bench/batch_baseline.py that reads the list into dicts once: 10,000 `find` lines in the
# largest prefecture (after one `cities` line that selects it), and 10,000 `code` lines. The two
# programs run in turn, several times each; the medians and their ratio are printed, and both
# programs' answers are compared. Target: each ratio at most 1.5.
#
#   bench/batch.sh [MILTEA_LOOKUP] [JIGYOSYO.CSV] [RUNS]
#
# MILTEA_LOOKUP defaults to build/tools/miltea-lookup (build it with -DCMAKE_BUILD_TYPE=Release);
# the list defaults to ../shared/data/JIGYOSYO.CSV beside the project. The list is linked into a
# temporary folder, never copied.
set -euo pipefail
export LC_ALL=C

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
tool=${1:-$root/build/tools/miltea-lookup}
list=${2:-$shared_data/JIGYOSYO.CSV}
runs=${3:-7}
lines=10000
baseline=$root/bench/batch_baseline.py

need_programs "$tool"
need_list "$list"
make_work_with_list "$list"

status=0
for kind in find code; do
    input=$work/$kind.txt
    python3 "$baseline" "$list" --make "$kind" "$lines" > "$input"
    "$tool" --dir "$work" batch < "$input" > "$work/tool.out"
    python3 "$baseline" "$work/data/JIGYOSYO.CSV" < "$input" > "$work/baseline.out"
    if ! cmp -s "$work/tool.out" "$work/baseline.out"; then
        echo "$kind: the answers differ from the baseline's" >&2
        status=1
    fi
    : > "$work/tool.times"
    : > "$work/baseline.times"
    for ((run = 0; run < runs; run++)); do
        seconds "$tool" --dir "$work" batch < "$input" >> "$work/tool.times"
        seconds python3 "$baseline" "$work/data/JIGYOSYO.CSV" < "$input" >> "$work/baseline.times"
    done
    tool_s=$(median < "$work/tool.times")
    baseline_s=$(median < "$work/baseline.times")
    awk -v k="$kind" -v n="$lines" -v t="$tool_s" -v b="$baseline_s" 'BEGIN {
        printf "%d %s lines: miltea-lookup %.3f s, Python dicts %.3f s, ratio %.2f (target <= 1.5)\n", n, k, t, b, t / b
    }'
done
exit "$status"
