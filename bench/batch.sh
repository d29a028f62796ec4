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

root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:-$root/build/tools/miltea-lookup}
list=${2:-$root/../shared/data/JIGYOSYO.CSV}
runs=${3:-7}
lines=10000
baseline=$root/bench/batch_baseline.py

if [[ ! -x $tool ]]; then
    echo "miltea-lookup が見つかりません / not found: $tool" >&2
    exit 2
fi
if [[ ! -f $list ]]; then
    echo "JIGYOSYO.CSV が見つかりません / not found: $list" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"
ln -s "$(realpath "$list")" "$work/data/JIGYOSYO.CSV"

# Wall-clock seconds of one run of a command reading the file on standard input.
seconds() {
    local input=$1
    shift
    local start=$EPOCHREALTIME
    "$@" < "$input" > /dev/null
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f\n", b - a }'
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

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
        seconds "$input" "$tool" --dir "$work" batch >> "$work/tool.times"
        seconds "$input" python3 "$baseline" "$work/data/JIGYOSYO.CSV" >> "$work/baseline.times"
    done
    tool_s=$(median < "$work/tool.times")
    baseline_s=$(median < "$work/baseline.times")
    awk -v k="$kind" -v n="$lines" -v t="$tool_s" -v b="$baseline_s" 'BEGIN {
        printf "%d %s lines: miltea-lookup %.3f s, Python dicts %.3f s, ratio %.2f (target <= 1.5)\n", n, k, t, b, t / b
    }'
done
exit "$status"
