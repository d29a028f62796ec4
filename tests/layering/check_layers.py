#!/usr/bin/env python3
"""Checks that the #include lines of src/ and tools/ point one way, down the layers, and that the
Qt-free layers include no Qt. The layers, what each may include and which are Qt-free are the table
in docs/DESIGN.md (the block marked `layers`): one literal, read from the document that explains it.
Prints every offending line and exits 1 when there is one."""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def layer_table(root):
    """({layer: layers it may include}, Qt-free layers) from the design document's table."""
    text = (root / "docs" / "DESIGN.md").read_text(encoding="utf-8")
    block = re.search(r"^```layers\n(.*?)^```", text, re.M | re.S)
    if not block:
        sys.exit("docs/DESIGN.md has no ```layers table")
    allowed, qt_free = {}, set()
    for row in block.group(1).splitlines():
        left, _, right = row.partition(":")
        layer, *marks = left.split()
        allowed[layer] = set(right.split())
        if "qt-free" in marks:
            qt_free.add(layer)
    return allowed, qt_free


def layer_of(root, path):
    parts = path.relative_to(root).parts
    if parts[:2] == ("tools", "labels"):
        return "labels-helper"
    return parts[1] if parts[0] == "src" else parts[0]


def problems(root):
    allowed, qt_free = layer_table(root)
    for path in sorted(list(root.glob("src/*/**/*.[ch]*")) + list(root.glob("tools/**/*.[ch]*"))):
        layer = layer_of(root, path)
        if layer not in allowed:
            yield f"{path.relative_to(root)}: the layer {layer} is not in the table of docs/DESIGN.md"
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            first = target.split("/")[0]
            if first in allowed and first != layer and first not in allowed[layer]:
                yield f"{path.relative_to(root)}:{number}: {layer} includes {target}"
            if layer in qt_free and re.match(r"Q[A-Za-z]+$|Qt", first):
                yield f"{path.relative_to(root)}:{number}: {layer} must not include Qt ({target})"


def main():
    found = list(problems(pathlib.Path(sys.argv[1])))
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
