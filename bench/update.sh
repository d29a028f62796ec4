#!/bin/bash
# Times `miltea-lookup update ZIP` as a whole process, side by side in one run with what the least
# careful tool would do: `unzip -p` of the ZIP into a temporary file, fsync, rename. Two figures: a
# first update (an empty data folder, no editions kept) and a next one (the folder holds the
# list of the month before, kept as an edition). Each run starts from a fresh copy of its folder,
# made outside the timing; the runs of the three take turns. CPU time (user + system) of the whole
# process and its children; medians and minima. Target: ratio at most 2 for both.
#
#   bench/update.sh [BUILD_FOLDER] [RUNS]
#
# Reads jigyosyo-2026-01-27.zip and jigyosyo-2026-02-25.zip from ../shared/data (or $SHARED_DATA); ends without measuring
# when they are not there.
set -euo pipefail
export LC_ALL=C

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build=${1:-$root/build}
runs=${2:-11}
tool=$build/tools/miltea-lookup
before=${SHARED_DATA:-$shared_data}/jigyosyo-2026-01-27.zip
zip=${SHARED_DATA:-$shared_data}/jigyosyo-2026-02-25.zip

need_programs "$tool"
need_real_file "$before"
need_real_file "$zip"
make_work

# CPU seconds (user + system) of the command and every process it starts; its output is dropped.
cpu_seconds() {
    python3 "$root/bench/cpu_time.py" "$@"
}

# The least work: the member unpacked beside the list, flushed, renamed over it.
cat > "$work/least.sh" <<'LEAST'
set -e
unzip -p "$1" > "$2/JIGYOSYO.CSV.new"
sync "$2/JIGYOSYO.CSV.new"
mv "$2/JIGYOSYO.CSV.new" "$2/JIGYOSYO.CSV"
LEAST

mkdir -p "$work/empty/data" "$work/next/data"
"$tool" --dir "$work/next" update "$before" > /dev/null 2>&1

: > "$work/first.times"
: > "$work/next.times"
: > "$work/least.times"
for ((run = 0; run < runs; run++)); do
    rm -rf "$work/run" && cp -a "$work/empty" "$work/run"
    cpu_seconds "$tool" --dir "$work/run" update "$zip" >> "$work/first.times"
    rm -rf "$work/run" && cp -a "$work/next" "$work/run"
    cpu_seconds "$tool" --dir "$work/run" update "$zip" >> "$work/next.times"
    rm -rf "$work/run" && cp -a "$work/empty" "$work/run"
    cpu_seconds bash "$work/least.sh" "$zip" "$work/run/data" >> "$work/least.times"
done
least=$(median < "$work/least.times")
least_min=$(sort -n "$work/least.times" | head -n 1)
for figure in first next; do
    median=$(median < "$work/$figure.times")
    minimum=$(sort -n "$work/$figure.times" | head -n 1)
    awk -v f="$figure" -v t="$median" -v m="$minimum" -v l="$least" -v lm="$least_min" 'BEGIN {
        printf "%s update: miltea-lookup %.1f ms CPU (min %.1f), unzip -p + fsync + rename %.1f ms (min %.1f), ratio %.2f (target <= 2)\n",
            f, t * 1000, m * 1000, l * 1000, lm * 1000, t / l
    }'
done
