#!/bin/bash
# Times `miltea-lookup history add` of five years of monthly business lists (63 editions, made by
# bench/monthly_lists.py from a real one) into an empty store, as a whole process, side by side in
# one run with `unzip -p` of the same 63 ZIPs. CPU time (user + system) of the whole process and
# its children; the runs take turns; medians and minima, and the store's size. Targets: ratio at
# most 2, store at most 4 MB.
#
#   bench/history_add.sh [BUILD_FOLDER] [RUNS]
#
# Reads jigyosyo-2025-12-24.zip from ../shared/data (or $SHARED_DATA); ends without measuring when it is
# not there.
set -euo pipefail
export LC_ALL=C

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build=${1:-$root/build}
runs=${2:-5}
tool=$build/tools/miltea-lookup
real=${SHARED_DATA:-$shared_data}/jigyosyo-2025-12-24.zip

need_programs "$tool"
need_real_file "$real"
make_work
mkdir "$work/lists"
python3 "$root/bench/monthly_lists.py" "$real" "$work/lists" 63
zips=("$work"/lists/*.zip)

# CPU seconds (user + system) of the command and every process it starts; its output is dropped.
cpu_seconds() {
    python3 "$root/bench/cpu_time.py" "$@"
}

cat > "$work/least.sh" <<'LEAST'
for zip in "$@"; do
    unzip -p "$zip" > /dev/null
done
LEAST

: > "$work/tool.times"
: > "$work/least.times"
for ((run = 0; run < runs; run++)); do
    rm -rf "$work/run" && mkdir -p "$work/run/data"
    cpu_seconds "$tool" --dir "$work/run" history add "${zips[@]}" >> "$work/tool.times"
    cpu_seconds bash "$work/least.sh" "${zips[@]}" >> "$work/least.times"
done
editions=$("$tool" --dir "$work/run" history --editions | wc -l)
store=$(du -sb "$work/run/data/editions" | cut -f 1)
tool_s=$(median < "$work/tool.times")
least_s=$(median < "$work/least.times")
tool_min=$(sort -n "$work/tool.times" | head -n 1)
least_min=$(sort -n "$work/least.times" | head -n 1)
awk -v t="$tool_s" -v l="$least_s" -v tm="$tool_min" -v lm="$least_min" -v e="$editions" -v s="$store" 'BEGIN {
    printf "history add of 63 lists: miltea-lookup %.2f s CPU (min %.2f), unzip -p %.2f s (min %.2f), ratio %.2f (target <= 2); %d editions kept, store %.2f MB (target <= 4)\n",
        t, tm, l, lm, t / l, e, s / 1048576
}'
