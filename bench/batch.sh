#!/bin/bash
# P2 and P2b: `miltea-lookup batch` as whole processes, side by side with its yardstick, the Python
# script bench/batch_baseline.py that reads the list into dicts once: 10,000 `code` lines (P2), and
# 10,000 `find` lines in the largest prefecture after one `cities` line that selects it (P2b).
# CPU time, the two in turn; medians and minima; both programs' answers are compared byte for
# byte. Goals: median ratio at most 1.0 (code) and 0.5 (find).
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

run_a() { "$tool" --dir "$work" batch; }
run_b() { python3 "$baseline" "$work/data/JIGYOSYO.CSV"; }
status=0
for kind in code find; do
    input=$work/$kind.txt
    python3 "$baseline" "$list" --make "$kind" "$lines" > "$input"
    run_a < "$input" > "$work/tool.out"
    run_b < "$input" > "$work/baseline.out"
    if ! cmp -s "$work/tool.out" "$work/baseline.out"; then
        echo "$kind: the answers differ from the baseline's" >&2
        status=1
    fi
    goal=$([[ $kind == code ]] && echo 1.0 || echo 0.5)
    figure=$([[ $kind == code ]] && echo P2 || echo P2b)
    time_pair "$runs" "$input" "$work/tool.times" "$work/baseline.times"
    report_pair "$figure $lines $kind lines" miltea-lookup "$work/tool.times" "Python dicts" "$work/baseline.times" "$goal"
done
exit "$status"
