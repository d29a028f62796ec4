#!/bin/bash
# Times a one-shot `miltea-lookup code CODE` as a whole process (start, split of the list into its
# prefecture files, answer, removal of the files, end), side by side in one run with its
# yardstick: miltea_least_work, a C program that does the same file work and nothing else (reads
# the list once, writes the 47 prefecture files, prints the code's records, removes the files).
# The two run in turn, several times each; the medians and their ratio are printed.
# Target: ratio at most 1.3.
#
#   bench/startup.sh [BUILD_FOLDER] [JIGYOSYO.CSV] [RUNS]
#
# BUILD_FOLDER defaults to build (configured with -DMILTEA_BENCH=ON -DCMAKE_BUILD_TYPE=Release and
# built with the targets miltea-lookup and miltea_least_work); the list defaults to
# ../shared/data/JIGYOSYO.CSV beside the project. The list is linked into a temporary folder,
# never copied.
set -euo pipefail
export LC_ALL=C

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build=${1:-$root/build}
list=${2:-$shared_data/JIGYOSYO.CSV}
runs=${3:-21}
tool=$build/tools/miltea-lookup
least=$build/bench/miltea_least_work

need_programs "$tool" "$least"
need_list "$list"
make_work_with_list "$list"
# The code of the list's first record: found, so both print an answer.
code=$(head -n 1 "$list" | cut -d, -f8 | tr -d '"')

# One run of each first, so the list is in the page cache for both.
"$tool" --dir "$work" code "$code" > /dev/null
"$least" "$work/data/JIGYOSYO.CSV" "$code" > /dev/null
: > "$work/tool.times"
: > "$work/least.times"
for ((run = 0; run < runs; run++)); do
    seconds "$tool" --dir "$work" code "$code" >> "$work/tool.times"
    seconds "$least" "$work/data/JIGYOSYO.CSV" "$code" >> "$work/least.times"
done
if [[ -e $work/data/prefectures || -e $work/data/JIGYOSYO.CSV.prefectures ]]; then
    echo "prefecture files were left behind" >&2
    exit 1
fi
tool_s=$(median < "$work/tool.times")
least_s=$(median < "$work/least.times")
awk -v c="$code" -v t="$tool_s" -v l="$least_s" 'BEGIN {
    printf "code %s: miltea-lookup %.1f ms, least C work %.1f ms, ratio %.2f (target <= 1.3)\n", c, t * 1000, l * 1000, t / l
}'
