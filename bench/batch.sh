#!/bin/bash
# Times `miltea-lookup batch` answering 10,000 random `code` lines from Japan Post's list after one
# start-up, and the start-up alone. Target: the 10,000 answers in under 2 seconds.
#
#   bench/batch.sh [MILTEA_LOOKUP] [JIGYOSYO.CSV]
#
# MILTEA_LOOKUP defaults to build/tools/miltea-lookup (build it with -DCMAKE_BUILD_TYPE=Release);
# the list defaults to ../shared/data/JIGYOSYO.CSV beside the project. The list is linked into a
# temporary folder, never copied.
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:-$root/build/tools/miltea-lookup}
list=${2:-$root/../shared/data/JIGYOSYO.CSV}
lines=10000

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

# Field 8 of every record is its code, quoted, followed by the quoted five-character old code.
iconv -f CP932 -t UTF-8 "$list" | grep -oE '"[0-9]{7}","[0-9 ]{5}"' | cut -c2-8 |
    shuf -r -n "$lines" --random-source=<(yes) | sed 's/^/code\t/' > "$work/input.txt"

# Wall-clock seconds that a command takes.
seconds() {
    local start=$EPOCHREALTIME
    "$@"
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }'
}

run_batch() {
    "$tool" --dir "$work" batch < "$1" > "$work/output.txt"
}

startup=$(seconds run_batch /dev/null)
total=$(seconds run_batch "$work/input.txt")
answered=$(wc -l < "$work/output.txt")
answering=$(awk -v a="$startup" -v b="$total" 'BEGIN { printf "%.3f", b - a }')

printf 'start-up alone:            %.3f s\n' "$startup"
printf 'start-up + %d answers:  %.3f s\n' "$lines" "$total"
printf '%d answers:             %.3f s (target < 2 s)\n' "$lines" "$answering"
awk -v s="$answering" -v n="$lines" 'BEGIN { printf "per answer:                %.3f ms\n", s * 1000 / n }'
if [[ $answered -ne $lines ]]; then
    echo "answers: $answered of $lines" >&2
    exit 1
fi
