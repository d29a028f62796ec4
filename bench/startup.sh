#!/bin/bash
# P1: a one-shot `miltea-lookup prefectures` as a whole process (start, split of the list into its
# prefecture files, answer, removal of the files, end), side by side in one run with its floor:
# miltea_least_work, a C program that does the same file work and nothing else (reads the list
# once, writes the 47 prefecture files, prints one code's records, removes the files). CPU time,
# the two in turn; medians and minima. Goal: median ratio at most 1.3.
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
# The code of the list's first record: found, so the floor prints an answer.
code=$(head -n 1 "$list" | cut -d, -f8 | tr -d '"')

run_a() { "$tool" --dir "$work" prefectures; }
run_b() { "$least" "$work/data/JIGYOSYO.CSV" "$code"; }
# One run of each first, so the list is in the page cache for both.
run_a > /dev/null
run_b > /dev/null
time_pair "$runs" "" "$work/tool.times" "$work/least.times"
if [[ -e $work/data/prefectures || -e $work/data/JIGYOSYO.CSV.prefectures ]]; then
    echo "prefecture files were left behind" >&2
    exit 1
fi
report_pair "P1 prefectures" miltea-lookup "$work/tool.times" "least C work" "$work/least.times" 1.3
