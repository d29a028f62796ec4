#!/usr/bin/env python3
"""Builds addresses.tsv and organisations.tsv from the published files named in SOURCES.md.

Kept so that the selection can be repeated and checked; the published files themselves are not kept here.
Text is copied as published: only the file format changes (UTF-8, tab-separated, one record a line).

  select_sets.py MED_CSV MEXT_DIR HOKKAIDO_CSV KUMAMOTO_CSV OUT_DIR
"""
import csv
import json
import pathlib
import re
import sys

PREFECTURES = ("北海道 青森県 岩手県 宮城県 秋田県 山形県 福島県 茨城県 栃木県 群馬県 埼玉県 千葉県 東京都 神奈川県 新潟県 "
               "富山県 石川県 福井県 山梨県 長野県 岐阜県 静岡県 愛知県 三重県 滋賀県 京都府 大阪府 兵庫県 奈良県 和歌山県 "
               "鳥取県 島根県 岡山県 広島県 山口県 徳島県 香川県 愛媛県 高知県 福岡県 佐賀県 長崎県 熊本県 大分県 宮崎県 "
               "鹿児島県 沖縄県").split()
# The tables of MEXT's list that pair a code with an address, and the letter a row's id gives each.
TABLES = {"学校基本情報": "h", "学部・研究科所在地（キャンパス名など）": "c", "国立大学附置研究所": "i",
          "国立大学附置研究所附属施設": "f"}
POSTAL = re.compile(r"^\d{3}[-－‐ー−]\d{4}$")


def evenly(rows, count):
    """Every (len/count)-th row, starting with the first: an even sample that keeps the list's order."""
    if len(rows) <= count:
        return list(rows)
    return [rows[i * len(rows) // count] for i in range(count)]


def clean_cell(text):
    # A TSV line cannot hold a tab or a line break: each becomes one space (SOURCES.md says where that happened).
    return re.sub(r"\r\n|[\t\r\n]", " ", text)


def list_prefecture(row):
    """The prefecture of a medical row (named by its code's first two digits), where its address leaves it out."""
    prefecture = PREFECTURES[int(row[0][:2]) - 1]
    return "" if row[4].lstrip().startswith(prefecture) else prefecture


def medical(path):
    """Regional bureaus' lists of insured medical institutions: 45 evenly per prefecture, plus hard forms."""
    rows = list(csv.reader(open(path, encoding="utf-8")))
    picked, seen = [], set()

    def take(row, sample):
        if row[0] not in seen:
            seen.add(row[0])
            picked.append((row, sample))

    by_prefecture = {}
    for row in rows:
        by_prefecture.setdefault(row[0][:2], []).append(row)
    for key in sorted(by_prefecture):
        for row in evenly(by_prefecture[key], 45):
            take(row, "even")
    kyoto_streets = [r for r in rows if r[4].startswith("京都市") and re.search("上ル|下ル|上る|下る|入ル|入る|上がる|下がる", r[4])]
    iwate_chiwari = [r for r in rows if r[0].startswith("03") and "地割" in r[4]]
    hokkaido_sen = [r for r in rows if r[0].startswith("01") and "線" in r[4]]
    hokkaido_jo = [r for r in rows if r[0].startswith("01") and "条" in r[4]]
    oaza = [r for r in rows if "大字" in r[4]]
    koaza = [r for r in rows if re.search("[^大]字", r[4])]
    for group, count, sample in ((kyoto_streets, 100, "kyoto-street"), (iwate_chiwari, 60, "chiwari"),
                                 (hokkaido_sen, 15, "sen"), (hokkaido_jo, 40, "jo"), (oaza, 80, "oaza"),
                                 (koaza, 60, "aza")):
        for row in evenly(group, count):
            take(row, sample)
    picked.sort(key=lambda p: p[0][0])
    return [("kouseikyoku-2025", r[0], r[3], list_prefecture(r), r[4], r[2], sample) for r, sample in picked]


def mext(directory):
    """MEXT's list of universities: the head office of each, its faculties' and institutes' places."""
    out, seen = [], set()
    files = sorted(p for p in pathlib.Path(directory).glob("*.xlsx.json"))
    for file_number, path in enumerate(files, 1):
        for uni_number, uni in enumerate(json.load(open(path, encoding="utf-8")), 1):
            for table in uni.get("tables", []):
                for row_number, row in enumerate(table["datas"].get("rows", []), 1):
                    pair = postal_pair(row)
                    if pair is None or pair in seen:
                        continue
                    seen.add(pair)
                    code, address, at = pair[0], pair[1], pair[2]
                    place = " ".join(str(x) for x in row[:at] if isinstance(x, str) and x.strip())
                    name = uni["name"] if table["table"] == "学校基本情報" else f"{uni['name']} {place}".strip()
                    row_id = f"{file_number}.{uni_number}.{TABLES[table['table']]}{row_number}"
                    out.append(("mext-daigaku-r4", row_id, code, "", address, name, "even"))
    return out


def postal_pair(row):
    for i, cell in enumerate(row[:-1]):
        if isinstance(cell, str) and POSTAL.match(cell.strip()) and isinstance(row[i + 1], str):
            return (cell, row[i + 1], i)
    return None


def hokkaido(path):
    rows = [r for r in list(csv.reader(open(path, encoding="utf-8")))[1:] if r[5].strip() and r[6].strip()]
    return [("hokkaido-byoin-h27", r[0], r[5], "北海道", r[6], r[2], "even") for r in evenly(rows, 300)]


def kumamoto(path):
    rows = list(csv.reader(open(path, encoding="utf-8")))[1:]
    return [("kumamoto-byoin-r6", str(n), r[2], "熊本県", r[3], r[1], "all") for n, r in enumerate(rows, 2) if r[2].strip()]


def write(path, header, records):
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.write("\t".join(header) + "\n")
        for record in records:
            out.write("\t".join(clean_cell(x) for x in record) + "\n")


def main(med_csv, mext_dir, hokkaido_csv, kumamoto_csv, out_dir):
    out_dir = pathlib.Path(out_dir)
    med = medical(med_csv)
    universities = mext(mext_dir)
    # Most head offices carry the university's own business code, which no address can give: they are measured
    # as organisations; the other places (faculties, institutes), evenly to 700, as addresses.
    places = evenly([r for r in universities if ".h" not in r[1]], 700)
    addresses = med + places + hokkaido(hokkaido_csv) + kumamoto(kumamoto_csv)
    write(out_dir / "addresses.tsv", ("source", "row", "code", "prefecture", "address", "name", "sample"), addresses)
    # Organisations: every university's head office, and hospitals evenly over the whole medical list.
    heads = [(s, r, n, p, a, c) for (s, r, c, p, a, n, _) in universities if ".h" in r]
    all_med = list(csv.reader(open(med_csv, encoding="utf-8")))
    hospitals = evenly([r for r in all_med if r[2].endswith("病院")], 400)
    organisations = heads + [("kouseikyoku-2025", r[0], r[2], list_prefecture(r), r[4], r[3]) for r in hospitals]
    write(out_dir / "organisations.tsv", ("source", "row", "名称", "都道府県", "住所", "郵便番号"), organisations)
    print(f"addresses: {len(addresses)}, organisations: {len(organisations)}")


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    main(*sys.argv[1:])
