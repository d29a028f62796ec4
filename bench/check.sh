#!/usr/bin/env bash
# Times `miltea-lookup check` of a customer list as a whole process, side by side in one run with its
# yardstick, ../shared/baselines/pycheck.py (a plain per-row check in Python), on lists of several sizes
# made from the real lists by ../shared/baselines/gen_customers.py (establishments of the current list in
# messy forms, establishments gone since the older edition, people at KEN_ALL addresses, decoys, junk).
# For each size the three runs take turns (check to standard output, check --output to a CSV file,
# pycheck.py), several times each; printed: the medians and minima of CPU time (user + system) and of
# maximum resident memory, the ratio of ours to pycheck.py, and rows per second net of start-up (a check of
# a list of one row is start-up). Targets: ratio at most 0.3; 200,000 rows/s or more net of start-up;
# memory with --output flat in the number of rows.
#
#   bench/check.sh [BUILD_FOLDER] [ROWS ...]
#
# BUILD_FOLDER defaults to build (configure it with -DCMAKE_BUILD_TYPE=Release to measure what users run);
# ROWS default to 100000 1000000. RUNS (environment, default 5) sets the turns. Japan Post's files are
# read from ../shared/data (or MILTEA_SHARED_DATA): JIGYOSYO.CSV, the ken_all ZIP and an older business
# list's ZIP; the current list is linked into a temporary folder, never copied. The made lists are kept in
# MILTEA_BENCH_CACHE (default /tmp/miltea-check-bench) to be made once.
set -euo pipefail
export LC_ALL=C.UTF-8

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build=${1:-$root/build}
shift || true
sizes=(100000 1000000)
if (($#)); then
    sizes=("$@")
fi
runs=${RUNS:-5}
shared_data=${MILTEA_SHARED_DATA:-$shared_data}
baselines=$shared_data/../baselines
tool=$build/tools/miltea-lookup
list=$shared_data/JIGYOSYO.CSV
kenall=$shared_data/ken_all-2026-03-31.zip
older=$shared_data/jigyosyo-2025-12-24.zip
cache=${MILTEA_BENCH_CACHE:-/tmp/miltea-check-bench}

need_real_file "$kenall"
need_real_file "$older"
need_real_file "$baselines/pycheck.py"
need_programs "$tool"
need_list "$list"
make_work_with_list "$list"
"$tool" --dir "$work" update "$kenall" > /dev/null 2>&1

mkdir -p "$cache"
if [[ ! -f $cache/KEN_ALL.CSV || ! -f $cache/old/JIGYOSYO.CSV ]]; then
    unzip -o -q -d "$cache" "$kenall"
    unzip -o -q -d "$cache/old" "$older"
fi
for rows in 1 "${sizes[@]}"; do
    if [[ ! -f $cache/customers-$rows.csv ]]; then
        python3 "$baselines/gen_customers.py" "$list" "$cache/old/JIGYOSYO.CSV" "$cache/KEN_ALL.CSV" "$rows" \
            "$cache/customers-$rows.csv.part"
        mv "$cache/customers-$rows.csv.part" "$cache/customers-$rows.csv"
    fi
done

# Runs a command and prints its CPU seconds (user + system) and maximum resident memory in MB, from
# the kernel's account of the child; its output goes to the file named first.
cat > "$work/measure.py" <<'PY'
import os, sys
out = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
pid = os.fork()
if pid == 0:
    os.dup2(out, 1)
    os.dup2(os.open(os.devnull, os.O_WRONLY), 2)
    os.execvp(sys.argv[2], sys.argv[2:])
_, status, usage = os.wait4(pid, 0)
code = os.waitstatus_to_exitcode(status)
if code not in (0, 1):
    sys.exit(f"{sys.argv[2]} ended with status {code}")
print(f"{usage.ru_utime + usage.ru_stime:.4f} {usage.ru_maxrss / 1024:.1f}")
PY
measure() {
    python3 "$work/measure.py" "$@"
}
ours() {
    measure "$work/out.txt" "$tool" --dir "$work" check "$1" "${@:2}"
}
theirs() {
    measure "$work/out.txt" python3 "$baselines/pycheck.py" "$list" "$cache/KEN_ALL.CSV" "$1"
}
# The ratios of one size, and the rows a second net of start-up.
ratio_program=$(cat <<'AWK'
BEGIN {
    printf "%-9s ratio to pycheck.py %.2f (with --output %.2f; target <= 0.3); %.0f rows/s net of start-up (target >= 200000)\n",
        r, o / t, w / t, (o > s) ? r / (o - s) : 0
}
AWK
)
# Medians and minima of CPU seconds and max RSS, one run per line on standard input.
stats_program=$(cat <<'PY'
import statistics, sys
runs = [line.split() for line in sys.stdin if line.strip()]
cpu, mem = [float(r[0]) for r in runs], [float(r[1]) for r in runs]
print(f"{statistics.median(cpu):.3f} {min(cpu):.3f} {statistics.median(mem):.1f} {min(mem):.1f}")
PY
)
stats() {
    python3 -c "$stats_program"
}
label() {
    if [[ $1 == ours ]]; then
        echo check
    elif [[ $1 == output ]]; then
        echo "check --output"
    else
        echo pycheck.py
    fi
}

: > "$work/start.times"
for ((run = 0; run < runs; run++)); do
    ours "$cache/customers-1.csv" >> "$work/start.times"
done
read -r start _ start_mb _ < <(stats < "$work/start.times")
printf "start-up (a list of one row): %.3f s CPU, %.1f MB\n" "$start" "$start_mb"
printf "%-9s %-16s %22s %22s\n" rows run "CPU s median / min" "max RSS MB median / min"
for rows in "${sizes[@]}"; do
    input=$cache/customers-$rows.csv
    : > "$work/ours.times"
    : > "$work/output.times"
    : > "$work/theirs.times"
    for ((run = 0; run < runs; run++)); do
        ours "$input" >> "$work/ours.times"
        rm -f "$work/checked.csv"
        ours "$input" --output "$work/checked.csv" >> "$work/output.times"
        theirs "$input" >> "$work/theirs.times"
    done
    for kind in ours output theirs; do
        read -r median least mem mem_least < <(stats < "$work/$kind.times")
        printf "%-9s %-16s %10.3f / %-10.3f %10.1f / %-10.1f\n" "$rows" "$(label "$kind")" \
            "$median" "$least" "$mem" "$mem_least"
    done
    read -r ours_s _ < <(stats < "$work/ours.times")
    read -r output_s _ < <(stats < "$work/output.times")
    read -r theirs_s _ < <(stats < "$work/theirs.times")
    awk -v r="$rows" -v o="$ours_s" -v w="$output_s" -v t="$theirs_s" -v s="$start" "$ratio_program"
done
