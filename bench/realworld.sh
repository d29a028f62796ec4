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
# Japan Post's files beside the project by default; a worktree elsewhere names them with MILTEA_SHARED_DATA.
shared_data=${MILTEA_SHARED_DATA:-$shared_data}
kenall=$shared_data/ken_all-2026-03-31.zip

need_real_file "$kenall"
need_programs "$tool"

make_work
mkdir "$work/data"
if [[ -f $shared_data/JIGYOSYO.CSV ]]; then
    ln -s "$(realpath "$shared_data/JIGYOSYO.CSV")" "$work/data/JIGYOSYO.CSV"
fi
if ! "$tool" --dir "$work" update "$kenall" > "$work/update.out" 2>&1; then
    cat "$work/update.out" >&2
    exit 2
fi

# Every address first; then, for each given code of 7 digits, what the lists hold under it (`code` asks the
# business list, `area` the list of ordinary codes), so that a miss whose given code is a business code or
# no code at all is told apart; then the addresses that leave their prefecture to the list, without it.
python3 - "$sets/addresses.tsv" > "$work/addresses.in" <<'PY'
import sys, unicodedata
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1], encoding="utf-8")][1:]
for source, row, code, prefecture, address, name, sample in rows:
    # The list's prefecture goes before an address that does not write it already.
    print(f"address\t{'' if address.lstrip().startswith(prefecture) else prefecture}{address}")
for source, row, code, prefecture, address, name, sample in rows:
    given = "".join(ch for ch in unicodedata.normalize("NFKC", code) if ch.isdigit())
    if len(given) == 7:
        print(f"code\t{given}\narea\t{given}")
# Last, the addresses whose list names their prefecture, as published: without it.
for source, row, code, prefecture, address, name, sample in rows:
    if prefecture:
        print(f"address\t{address}")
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

python3 "$root/bench/realworld_report.py" "$sets" "$work/addresses.out" "$work/check.out" "$misses" \
    "$seconds s for its $(wc -l < "$work/addresses.in") lines"
