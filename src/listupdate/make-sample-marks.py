"""Writes the marks of the sample lists shipped in data/ (see ListMark in AboutText.h: the size and
a 64-bit FNV-1a hash of the bytes), so the program tells its own samples by their content."""

import sys


def mark(path):
    data = open(path, "rb").read()
    digest = 0xCBF29CE484222325
    for byte in data:
        digest = ((digest ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return f"JIGYOSYO.CSV {len(data)} {digest:016x}"


def main():
    output, samples = sys.argv[1], sys.argv[2:]
    with open(output, "w", encoding="ascii") as out:
        for sample in samples:
            out.write(f'"{mark(sample)}",\n')


main()
