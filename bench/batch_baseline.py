#!/usr/bin/env python3
"""The yardstick for `miltea-lookup batch`: what a user could script instead.

Reads Japan Post's list into dicts once, then answers the batch lines on standard input
(cities, places, find, code; tab-separated) with the items of each answer tab-separated on one
line, as the tool's text output does (a record found by code is prefecture, city and place entry
with nothing between them). `find` and `places` answer for the prefecture that the last
`cities` named.

    batch_baseline.py LIST < lines          answer the lines
    batch_baseline.py LIST --make find N    write N random `find` lines in the largest prefecture
                                            (a `cities` line first, which selects it)
    batch_baseline.py LIST --make code N    write N random `code` lines
"""
import csv
import random
import sys
from collections import Counter, defaultdict


def read_records(path):
    with open(path, encoding="cp932", newline="") as f:
        for row in csv.reader(f):
            if len(row) >= 8:
                prefecture, city, name = row[3], row[4], row[2]
                yield row[7], prefecture, city, row[5] + row[6] + "\u3000" + name


def build(path):
    cities = defaultdict(list)  # prefecture -> cities, one per run
    places = defaultdict(list)  # (prefecture, city) -> place entries
    codes = defaultdict(list)  # (prefecture, city, place) -> codes
    by_code = defaultdict(list)  # code -> (prefecture, city, place)
    for code, prefecture, city, place in read_records(path):
        known = cities[prefecture]
        if not known or known[-1] != city:
            known.append(city)
        places[(prefecture, city)].append(place)
        found = codes[(prefecture, city, place)]
        if code and code not in found:
            found.append(code)
        by_code[code].append((prefecture, city, place))
    return cities, places, codes, by_code


def answer(path):
    cities, places, codes, by_code = build(path)
    current = ""
    out = []
    for line in sys.stdin:
        fields = line.rstrip("\r\n").split("\t")
        operation = fields[0]
        if operation == "cities":
            current = fields[1]
            out.append("\t".join(cities.get(current, ())))
        elif operation == "places":
            out.append("\t".join(places.get((current, fields[1]), ())))
        elif operation == "find":
            out.append("\t".join(codes.get((current, fields[1], fields[2]), ())))
        elif operation == "code":
            out.append("\t".join("".join(record) for record in by_code.get(fields[1], ())))
    sys.stdout.write("\n".join(out) + "\n" if out else "")


def make(path, kind, count):
    records = list(read_records(path))
    rng = random.Random(1)
    if kind == "code":
        lines = ["code\t" + code for code, _, _, _ in rng.choices(records, k=count)]
    else:
        largest = Counter(prefecture for _, prefecture, _, _ in records).most_common(1)[0][0]
        mine = [r for r in records if r[1] == largest]
        lines = ["cities\t" + largest]
        lines += ["find\t%s\t%s" % (city, place) for _, _, city, place in rng.choices(mine, k=count)]
    sys.stdout.write("\n".join(lines) + "\n")


def main():
    if len(sys.argv) == 5 and sys.argv[2] == "--make":
        make(sys.argv[1], sys.argv[3], int(sys.argv[4]))
    elif len(sys.argv) == 2:
        answer(sys.argv[1])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
