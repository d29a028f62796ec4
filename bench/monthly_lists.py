#!/usr/bin/env python3
"""Writes COUNT monthly business lists as Japan Post ships them (a ZIP with one deflated member
JIGYOSYO.CSV, dated the 25th at noon), from January 2021 on, made from a real edition: each month
about as many records come, go and change as in Japan Post's own months (a few hundred), so the
history holds every kind of event.

    bench/monthly_lists.py REAL.zip FOLDER [COUNT]
"""
import random
import sys
import zipfile


def months(base, count):
    records = base.split(b"\r\n")
    if records and records[-1] == b"":
        records.pop()
    spare = 9000000
    for month in range(count):
        rng = random.Random(month)
        for _ in range(60):
            records.pop(rng.randrange(len(records)))
        for _ in range(80):
            fields = records[rng.randrange(len(records))].split(b",")
            fields[7] = b'"%07d"' % spare
            spare += 1
            records.insert(rng.randrange(len(records)), b",".join(fields))
        for _ in range(120):
            index = rng.randrange(len(records))
            fields = records[index].split(b",")
            fields[2] = fields[2][:-1] + ("Ｍ%d" % month).encode("cp932") + b'"'
            records[index] = b",".join(fields)
        yield b"\r\n".join(records) + b"\r\n"


def main():
    real, folder = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 63
    with zipfile.ZipFile(real) as archive:
        base = archive.read(archive.namelist()[0])
    for month, data in enumerate(months(base, count)):
        year, number = 2021 + month // 12, month % 12 + 1
        member = zipfile.ZipInfo("JIGYOSYO.CSV", (year, number, 25, 12, 0, 0))
        member.compress_type = zipfile.ZIP_DEFLATED
        with zipfile.ZipFile("%s/jigyosyo-%04d-%02d.zip" % (folder, year, number), "w") as archive:
            archive.writestr(member, data)


main()
