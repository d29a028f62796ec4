# What the benchmark scripts share; they source it after `set -euo pipefail`.
#
#   root          the project's folder
#   shared_data   Japan Post's real files, beside the project

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
shared_data=$root/../shared/data

# Ends the script without measuring (status 0) when a real file it measures is not there.
need_real_file() {
    local file=$1
    if [[ ! -f $file ]]; then
        echo "$(basename "$0"): $file is not there; nothing to measure" >&2
        exit 0
    fi
}

# Ends the script with status 2 when a program it runs is not built.
need_programs() {
    local program
    for program in "$@"; do
        if [[ ! -x $program ]]; then
            echo "$(basename "$program") が見つかりません / not found: $program" >&2
            exit 2
        fi
    done
}

# Ends the script with status 2 when the list it was given is not there.
need_list() {
    if [[ ! -f $1 ]]; then
        echo "JIGYOSYO.CSV が見つかりません / not found: $1" >&2
        exit 2
    fi
}

# Makes the temporary folder $work, removed when the script ends.
make_work() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
}

# Makes $work (see make_work) with the list linked in as data/JIGYOSYO.CSV, never copied.
make_work_with_list() {
    make_work
    mkdir "$work/data"
    ln -s "$(realpath "$1")" "$work/data/JIGYOSYO.CSV"
}

# Wall-clock seconds of one run of a command; its output is dropped, its input is the caller's.
seconds() {
    local start=$EPOCHREALTIME
    "$@" > /dev/null
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.5f\n", b - a }'
}

# The median of the numbers on standard input, one a line.
median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# CPU seconds (user and system) of one run of a command, as the kernel counts them; its output is
# dropped, its input is the caller's.
cpu_seconds() {
    local TIMEFORMAT='%3U %3S'
    { time "$@" > /dev/null 2> /dev/null; } 2>&1 | awk '{ printf "%.4f\n", $1 + $2 }'
}

# The smallest of the numbers on standard input, one a line.
minimum() {
    sort -n | head -n 1
}

# Prints one figure: the medians and minima of two files of CPU seconds timed in turn, the ratio of
# the medians and of the minima, and the goal for the median ratio.
#   report_pair LABEL A_NAME A_TIMES B_NAME B_TIMES GOAL
report_pair() {
    local a_med a_min b_med b_min
    a_med=$(median < "$3")
    a_min=$(minimum < "$3")
    b_med=$(median < "$5")
    b_min=$(minimum < "$5")
    awk -v l="$1" -v an="$2" -v am="$a_med" -v ai="$a_min" -v bn="$4" -v bm="$b_med" -v bi="$b_min" -v g="$6" 'BEGIN {
        printf "%s: %s %.1f ms (min %.1f), %s %.1f ms (min %.1f), CPU ratio %.2f (min %.2f; goal <= %s)\n",
            l, an, am * 1000, ai * 1000, bn, bm * 1000, bi * 1000, am / bm, ai / bi, g
    }'
}

# Times the shell functions run_a and run_b in turn, RUNS times each, into the files A_TIMES and
# B_TIMES, with the standard input INPUT (/dev/null when empty).
#   time_pair RUNS INPUT A_TIMES B_TIMES
time_pair() {
    local runs=$1 input=${2:-/dev/null} run
    : > "$3"
    : > "$4"
    for ((run = 0; run < runs; run++)); do
        cpu_seconds run_a < "$input" >> "$3"
        cpu_seconds run_b < "$input" >> "$4"
    done
}
