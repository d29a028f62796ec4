#!/usr/bin/env python3
"""Checks that the #include lines of src/ and tools/ point one way, down the layers, and that
nothing below the shell includes Qt. Prints every offending line and exits 1 when there is one."""
import pathlib
import re
import sys

# Each folder and the folders it may include from (besides itself).
ALLOWED = {
    "platform": set(),
    "datastore": {"platform"},
    "search": {"platform"},
    "sheets": {"platform"},
    "listcheck": {"platform", "datastore", "search", "addresses", "sheets"},
    "listupdate": {"platform", "datastore"},
    "shell": {"platform", "datastore", "search", "listupdate"},
    "ui": {"platform", "datastore", "search", "listupdate", "shell"},
    "app": {"platform", "datastore", "search", "listupdate", "shell", "ui"},
    "tools": {"platform", "datastore", "search", "listupdate"},
    "labels": {"platform", "addresses", "sheets"},
    "print": {"platform", "labels"},
}
ALLOWED["tools"] |= {"labels"}
# The tool's helper that draws labels with Qt, apart from the Qt-free tool.
ALLOWED["labels-helper"] = {"platform", "labels", "print"}
ALLOWED["ui"] |= {"labels", "print"}
ALLOWED["app"] |= {"labels", "print"}
QT_FREE = {"platform", "datastore", "search", "listupdate", "tools"}
ALLOWED["editions"] = {"platform", "datastore", "listupdate"}
for upper in ("shell", "ui", "app", "tools"):
    ALLOWED[upper].add("editions")
QT_FREE.add("editions")
QT_FREE |= {"labels"}
QT_FREE |= {"sheets", "listcheck"}
ALLOWED["tools"] |= {"sheets", "listcheck", "addresses"}
ALLOWED["ui"] |= {"sheets", "listcheck", "addresses"}
# The ordinary postal codes stand on the platform alone, below the layers that use them.
ALLOWED["addresses"] = {"platform"}
for upper in ("shell", "ui", "app", "tools"):
    ALLOWED[upper].add("addresses")
QT_FREE.add("addresses")
# The list update reads a new list of ordinary codes with that list's own reader.
ALLOWED["listupdate"].add("addresses")
# The search finds ordinary places in the address book.
ALLOWED["search"].add("addresses")
# The list check asks the kept editions when a gone code went.
ALLOWED["listcheck"] |= {"editions"}
# The editions of the ordinary codes are read with that list's own reader.
ALLOWED["editions"] |= {"addresses"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def layer_of(root, path):
    parts = path.relative_to(root).parts
    if parts[:2] == ("tools", "labels"):
        return "labels-helper"
    return parts[1] if parts[0] == "src" else parts[0]


def problems(root):
    for path in sorted(list(root.glob("src/*/**/*.[ch]*")) + list(root.glob("tools/**/*.[ch]*"))):
        layer = layer_of(root, path)
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            first = target.split("/")[0]
            if first in ALLOWED and first != layer and first not in ALLOWED[layer]:
                yield f"{path.relative_to(root)}:{number}: {layer} includes {target}"
            if layer in QT_FREE and re.match(r"Q[A-Za-z]+$|Qt", first):
                yield f"{path.relative_to(root)}:{number}: {layer} must not include Qt ({target})"


def main():
    found = list(problems(pathlib.Path(sys.argv[1])))
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
