#!/bin/bash
# P3 and P3b: `miltea-lookup search` as whole processes, side by side in one run with the simple
# ways: a batch of the queries ../shared/baselines/gen_search.py makes from the list (1,343 for
# the real list) against ../shared/baselines/naive_search.py, which folds every record with NFKC
# and scans them per query (P3); and a one-shot `search 高島屋` against one `grep -F` over the
# list converted to UTF-8 (P3b). CPU time, the two in turn; medians and minima. Goals: median
# ratio at most 0.1 (P3) and 1.5 (P3b).
#
#   bench/search.sh [MILTEA_LOOKUP] [JIGYOSYO.CSV] [RUNS]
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
# The baselines lie beside the project; MILTEA_BASELINES names another folder.
baselines=${MILTEA_BASELINES:-$root/../shared/baselines}

need_programs "$tool"
need_list "$list"
need_real_file "$baselines/naive_search.py"
make_work_with_list "$list"

python3 "$baselines/gen_search.py" "$list" "$work/queries.txt" "$work/cases.txt"
# Some queries are not found or hold a character code page 932 lacks: the status says so.
run_a() { "$tool" --dir "$work" batch || true; }
run_b() { python3 "$baselines/naive_search.py" "$work/data/JIGYOSYO.CSV"; }
run_a < "$work/queries.txt" > /dev/null
time_pair "$runs" "$work/queries.txt" "$work/tool.times" "$work/naive.times"
report_pair "P3 $(wc -l < "$work/queries.txt") search lines" miltea-lookup "$work/tool.times" \
    "naive NFKC scan" "$work/naive.times" 0.1

iconv -f CP932 -t UTF-8 "$list" > "$work/list.utf8"
run_a() { "$tool" --dir "$work" search 高島屋; }
run_b() { grep -F 高島屋 "$work/list.utf8"; }
run_a > /dev/null
run_b > /dev/null
time_pair "$runs" "" "$work/tool.times" "$work/grep.times"
report_pair "P3b one-shot search 高島屋" miltea-lookup "$work/tool.times" "grep -F" "$work/grep.times" 1.5
