#!/usr/bin/env bash
# Measures `miltea-lookup` on public lists that none of us wrote (bench/realworld/, see its SOURCES.md): every
# address of addresses.tsv goes through one `--json batch` process against Japan Post's real KEN_ALL (the
# ken_all ZIP beside the project, put in place with `update` in a temporary folder), and every organisation of
# organisations.tsv through one `check`. Prints the share of rows whose best answer is the code the publisher
# gave, the share whose given code is among the candidates, the rows with no answer, the answers and right
# answers per confidence, the same per source, and the misses against the verdicts read by hand in
# bench/realworld/address-misses.tsv (source-wrong, source-vague, ours) and organisation-verdicts.tsv.
# A figure, not a test: it exits 0 whatever the figures, 2 when the program is missing.
#
#   bench/realworld.sh [MILTEA_LOOKUP | BUILD_FOLDER] [MISSES_FILE]
#
# The program defaults to build/tools/miltea-lookup; the misses (every row whose best answer is not the given
# code, with our answer and the hand verdict when there is one) go to MISSES_FILE, by default
# realworld-misses.tsv in the current folder, and the check's non-ok rows beside it (…-check.tsv).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
tool=${1:-$root/build/tools/miltea-lookup}
[[ -d $tool ]] && tool=$tool/tools/miltea-lookup
misses=$(realpath -m "${2:-realworld-misses.tsv}")
sets=$root/bench/realworld
kenall=$shared_data/ken_all-2026-03-31.zip

need_real_file "$kenall"
need_programs "$tool"

make_work
mkdir "$work/data"
if [[ -f $shared_data/JIGYOSYO.CSV ]]; then
    ln -s "$(realpath "$shared_data/JIGYOSYO.CSV")" "$work/data/JIGYOSYO.CSV"
fi
"$tool" --dir "$work" update "$kenall" > "$work/update.out"

python3 - "$sets/addresses.tsv" address > "$work/addresses.in" <<'PY'
import sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1], encoding="utf-8")][1:]
for source, row, code, prefecture, address, name in rows:
    print(f"address\t{prefecture}{address}")
PY
start=$EPOCHREALTIME
"$tool" --dir "$work" --json batch < "$work/addresses.in" > "$work/addresses.out" || true
seconds=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')

python3 - "$sets/organisations.tsv" > "$work/organisations.csv" <<'PY'
import csv, sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1], encoding="utf-8")]
out = csv.writer(sys.stdout, lineterminator="\n")
for source, row, name, prefecture, address, code in rows:
    out.writerow((name, prefecture, address, code))
PY
"$tool" --dir "$work" --json check "$work/organisations.csv" --name-column 名称 \
    --address-columns 都道府県,住所 --code-column 郵便番号 > "$work/check.out" || true

python3 "$root/bench/realworld_report.py" "$sets" "$work/addresses.out" "$work/check.out" "$misses" "$seconds"
