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
