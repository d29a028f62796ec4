#!/bin/bash
# Times `miltea-lookup labels` as a whole process, CPU time of the tool and its helper together:
# a list of 1,000 rows against a list of one row, run in turn (interleaved), several times each;
# the medians and minima and the ratio of the medians are printed. Target: ratio at most 1.5.
#
#   bench/labels.sh [BUILD_FOLDER] [RUNS]
#
# BUILD_FOLDER defaults to build (configured with -DCMAKE_BUILD_TYPE=Release and built with the
# targets miltea-lookup and miltea-labels). The lists are the bundled samples of data/, linked
# into a temporary folder, never copied; every row has its code, so no row is looked up.
set -euo pipefail
export LC_ALL=C

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build=${1:-$root/build}
runs=${2:-11}
tool=$build/tools/miltea-lookup

need_programs "$tool" "$build/tools/miltea-labels"
make_work_with_list "$root/data/JIGYOSYO.CSV"
ln -s "$root/data/KEN_ALL.CSV" "$work/data/KEN_ALL.CSV"
{
    printf '会社名,郵便番号,住所\r\n'
    for ((row = 0; row < 1000; row++)); do
        printf '株式会社見本商事%d,100-0013,東京都千代田区霞が関1丁目3番2号 郵便プラザ%d号室\r\n' "$row" "$row"
    done
} > "$work/many.csv"
head -n 2 "$work/many.csv" > "$work/one.csv"

python3 - "$tool" "$work" "$runs" << 'PYTHON'
import resource, statistics, subprocess, sys
tool, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])

def cpu(rows):
    command = [tool, "--dir", work, "labels", f"{work}/{rows}.csv", "--output", f"{work}/{rows}.pdf"]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime

cpu("one"), cpu("many")
times = {"one": [], "many": []}
for _ in range(runs):
    for rows in times:
        times[rows].append(cpu(rows))
one, many = statistics.median(times["one"]), statistics.median(times["many"])
print(f"labels, CPU of tool and helper: 1 row {one * 1000:.0f} ms (min {min(times['one']) * 1000:.0f}), "
      f"1,000 rows {many * 1000:.0f} ms (min {min(times['many']) * 1000:.0f}), ratio {many / one:.2f} (target <= 1.5)")
PYTHON
