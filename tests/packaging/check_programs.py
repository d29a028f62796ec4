#!/usr/bin/env python3
"""Every program that the tests, benchmarks, fuzz targets and scripts start comes from a Debian package
that scripts/install-deps.sh installs (or from one of those packages' dependencies, or from the base
system every Debian root has). A machine set up by hand hides a missing package; this check does not
depend on what the machine happens to have beyond the dpkg database it reads.

Usage: check_programs.py SOURCE_DIR [--leave-out PACKAGE]
(--leave-out checks as if the installer's list did not name PACKAGE: the check's own test.)
Prints each program with the place that starts it and its package; fails naming every program whose
package the installer does not bring, with the package to add.
"""
import os
import shlex
import re
import shutil
import subprocess
import sys
from pathlib import Path

# Where Debian's packages put programs: a program found only elsewhere (a user's own python3, a
# tool in /usr/local) is not one a fresh machine has.
SYSTEM_PATH = "/usr/sbin:/usr/bin:/sbin:/bin"

SHELL_WORDS = set("""
if then else elif fi for while until do done case esac in function select return local export declare
readonly typeset set shift trap eval source . echo printf read cd exit test [ [[ ]] ]] true false wait kill
command type unset break continue : mapfile readarray getopts pushd popd ulimit umask builtin let hash
jobs disown alias shopt exec time coproc { } ! ( ) ;;
""".split())

# Words that run the command that follows them.
WRAPPERS = {"sudo", "env", "exec", "time", "nice", "nohup", "timeout", "xargs", "taskset", "setsid", "command", "!"}


def substitutions(line):
    """The line with each $(...) replaced by a plain expansion, and the texts of those substitutions."""
    line = re.sub(r"\$\(\((?:[^()]|\([^()]*\))*\)\)", "$ARITHMETIC", line)
    line = re.sub(r"\(\((?:[^()]|\([^()]*\))*\)\)", "true", line)
    inner = []
    while True:
        start = line.find("$(")
        if start < 0:
            return line, inner
        depth, end = 0, start + 1
        while end < len(line):
            depth += {"(": 1, ")": -1}.get(line[end], 0)
            if depth == 0:
                break
            end += 1
        inner.append(line[start + 2:end])
        line = line[:start] + "$SUBSTITUTION" + line[end + 1:]


def logical_lines(text, start_line):
    """(number, line) with continued lines joined, heredoc bodies and array literals left out."""
    heredoc_end = None
    array_open = False
    pending, pending_number = "", None
    for number, line in enumerate(text.splitlines(), start_line):
        if heredoc_end is not None:
            if line.strip() == heredoc_end:
                heredoc_end = None
            continue
        if array_open:
            array_open = ")" not in re.sub(r"(^|\s)#.*$", "", line)
            continue
        marker = re.search(r"<<-?\s*['\"]?(\w+)['\"]?", line)
        if marker:
            heredoc_end = marker.group(1)
            line = line[: marker.start()]
        if re.search(r"\w=\($", line.strip()) or (re.search(r"\w=\(", line) and ")" not in line.split("=(", 1)[1]):
            array_open = True
            continue
        if line.endswith("\\"):
            pending += line[:-1] + " "
            pending_number = pending_number or number
            continue
        yield (pending_number or number), pending + line
        pending, pending_number = "", None


def shell_commands(text, start_line=1, functions=frozenset(), runners=frozenset()):
    """(line, word) for the words of a shell text that stand where a command is run. Functions (and
    those of them that run their arguments, "$@") are the shell's own, not programs."""
    functions = set(functions) | set(re.findall(r"^\s*(?:function\s+)?([A-Za-z_][\w-]*)\s*\(\)", text, re.M))
    runners = set(runners) | defined_runners(text)
    found = []
    for number, line in logical_lines(text, start_line):
        line = re.sub(r"\b\w+=\([^()]*\)", "", line)
        line, inner = substitutions(line)
        for command in inner:
            found.extend((number, word) for _, word in shell_commands(command, number, functions, runners))
        try:
            lexer = shlex.shlex(line, posix=False, punctuation_chars=";&|()<>")
            lexer.whitespace_split = True
            lexer.commenters = "#"
            tokens = list(lexer)
        except ValueError:
            continue
        expecting, after_runner, redirect = True, False, False
        for token in tokens:
            if redirect:
                redirect = False
                continue
            if re.fullmatch(r"[<>]+|\d*[<>]+&?\d*-?", token) or re.fullmatch(r"\d", token):
                redirect = not token.endswith(("&", "&1", "&2")) and token not in ("1", "2")
                continue
            if re.fullmatch(r"[;&|()]+", token):
                expecting, after_runner = True, False
                continue
            if not expecting:
                continue
            if token in ("then", "do", "else", "elif", "if", "while", "until", "!", "{", "}", "time"):
                continue
            if re.fullmatch(r"[A-Za-z_]\w*(\[[^]]*\])?\+?=.*", token):
                compiler = re.fullmatch(r"(?:CC|CXX)=([\w.+-]+)", token)
                if compiler:
                    found.append((number, compiler.group(1)))
                continue
            if after_runner and token[0] in "\"'" and not token.startswith('"$'):
                continue
            if token.startswith(("$", '"$')):
                # A list of words such as "${sudo[@]}" may stand before the command; any other
                # expansion is the command itself, a program of the project's.
                expecting = "[@]}" in token
                continue
            plain = token.strip("\"'")
            if plain in runners:
                after_runner = True
                continue
            if plain in WRAPPERS:
                continue
            expecting = False
            if plain in functions or plain in SHELL_WORDS or plain.startswith("-"):
                continue
            if not re.fullmatch(r"[\w./+-]+", plain) or ("/" in plain and not plain.startswith("/")):
                continue
            found.append((number, os.path.basename(plain)))
    return found


def defined_runners(text):
    """Functions of the text that run the command they are given ("$@")."""
    runners = set()
    for match in re.finditer(r"^\s*(?:function\s+)?([A-Za-z_][\w-]*)\s*\(\)\s*\{(.*?)^\}", text, re.M | re.S):
        if re.search(r'(^|[\s;&|])"\$@"', match.group(2)):
            runners.add(match.group(1))
    return runners


def cpp_commands(text):
    found = []
    patterns = [
        r'(?:\.start|RunProgram|RunPoppler|Poppler|RequiredProgram|std::system|popen|execlp?|execvp?)'
        r'\s*\(\s*\(?\s*(?:QStringLiteral\(\s*)?"([^"]*)"',
    ]
    for pattern in patterns:
        for match in re.finditer(pattern, text):
            line = text.count("\n", 0, match.start()) + 1
            command = match.group(1)
            for part in re.split(r"\|\||&&|[|;]", command):
                words = part.split()
                if words and re.fullmatch(r"[\w./+-]+", words[0]):
                    found.append((line, os.path.basename(words[0])))
    return found


def cmake_commands(text):
    found = []
    for match in re.finditer(r"find_program\(\s*\S+\s+(?:NAMES\s+)?([\w.+-]+)", text):
        found.append((text.count("\n", 0, match.start()) + 1, match.group(1)))
    for match in re.finditer(r"\bCOMMAND\s+([\w.+:-]+)(?:\s+-c\s+\"((?:[^\"\\]|\\.)*)\")?", text):
        line = text.count("\n", 0, match.start()) + 1
        if "::" not in match.group(1):
            found.append((line, match.group(1)))
        if match.group(2):
            found.extend((line, word) for _, word in shell_commands(match.group(2).replace('\\"', '"')))
    return found


def python_commands(text):
    found = []
    for match in re.finditer(r'(?:subprocess\.\w+|os\.system|shutil\.which)\(\s*\[?\s*["\']([^"\']+)["\']', text):
        found.append((text.count("\n", 0, match.start()) + 1, os.path.basename(match.group(1).split()[0])))
    return found


def is_shell(path, text):
    return path.suffix == ".sh" or path.name == "run" or text.startswith(("#!/usr/bin/env bash", "#!/bin/"))


def started_programs(root):
    """{program: [places]} over the tests, benchmarks, fuzz targets, scripts and CI."""
    files = [root / ".ci" / "run"]
    for folder in ("scripts", "bench", "fuzz", "tests"):
        files += sorted(p for p in (root / folder).rglob("*") if p.is_file() and "corpus" not in p.parts)
    texts = {}
    for path in files:
        try:
            texts[path] = path.read_text(encoding="utf-8")
        except (UnicodeDecodeError, FileNotFoundError):
            pass
    # Functions of the scripts (a sourced file's too) and the project's own targets are not programs
    # of a package.
    shell_texts = [t for p, t in texts.items() if is_shell(p, t)]
    functions = set()
    runners = set()
    for text in shell_texts:
        functions |= set(re.findall(r"^\s*(?:function\s+)?([A-Za-z_][\w-]*)\s*\(\)", text, re.M))
        runners |= defined_runners(text)
    targets = set()
    for cmake in root.rglob("CMakeLists.txt"):
        if "build" not in cmake.relative_to(root).parts[0]:
            targets |= set(re.findall(r"add_(?:executable|library|custom_target)\(\s*([\w.+-]+)", cmake.read_text()))
    programs = {}
    for path, text in texts.items():
        if is_shell(path, text):
            found = shell_commands(text, 1, functions, runners)
        elif path.suffix in (".cpp", ".h", ".c"):
            found = cpp_commands(text)
        elif path.name == "CMakeLists.txt" or path.suffix == ".cmake":
            found = [(line, word) for line, word in cmake_commands(text) if word not in targets]
        elif path.suffix == ".py":
            found = python_commands(text)
        else:
            continue
        for line, program in found:
            programs.setdefault(program, []).append(f"{path.relative_to(root)}:{line}")
    return programs


def installed():
    """{package: (priority, essential, [dependency alternatives], [provided names])} of installed packages."""
    out = subprocess.run(
        ["dpkg-query", "-W", "-f=${db:Status-Abbrev}\t${Package}\t${Priority}\t${Essential}\t${Pre-Depends}, ${Depends}\t${Provides}\n"],
        capture_output=True, text=True, check=True).stdout
    packages = {}
    for row in out.splitlines():
        status, name, priority, essential, depends, provides = row.split("\t")
        if not status.startswith("ii"):
            continue
        alternatives = []
        for item in depends.split(","):
            choice = [re.sub(r"[:\s(].*", "", part.strip()) for part in item.split("|") if part.strip()]
            if choice:
                alternatives.append(choice)
        names = [re.sub(r"[:\s(].*", "", p.strip()) for p in provides.split(",") if p.strip()]
        packages[name] = (priority, essential == "yes", alternatives, names)
    return packages


def brought(listed, packages):
    """Every installed package that installing the listed ones, on the base system, brings."""
    providers = {}
    for name, (_, _, _, provides) in packages.items():
        for virtual in provides:
            providers.setdefault(virtual, []).append(name)
    todo = [p for p in listed] + [n for n, (priority, essential, _, _) in packages.items()
                                  if essential or priority == "required"]
    seen = set()
    while todo:
        name = todo.pop()
        if name in seen:
            continue
        seen.add(name)
        if name not in packages:
            todo.extend(providers.get(name, []))
            continue
        for choice in packages[name][2]:
            for option in choice:
                todo.extend([option] + providers.get(option, []))
    return seen


def candidate_paths(program):
    """(path on the system's path, the names dpkg may know it by): the path, where its links lead,
    and the same with /usr/bin and /bin (or sbin) swapped, since the file system merges them."""
    path = shutil.which(program, path=SYSTEM_PATH)
    if not path:
        return None, []
    names = [path, os.path.realpath(path)]
    for name in list(names):
        for prefix, other in (("/usr/bin/", "/bin/"), ("/usr/sbin/", "/sbin/"), ("/bin/", "/usr/bin/"), ("/sbin/", "/usr/sbin/")):
            if name.startswith(prefix):
                names.append(other + name[len(prefix):])
    return path, names


def owners(paths):
    """{path: package} for the paths that an installed package owns, asked of dpkg at once."""
    result = subprocess.run(["dpkg-query", "-S"] + sorted(set(paths)), capture_output=True, text=True)
    owned = {}
    for line in result.stdout.splitlines():
        packages, _, path = line.partition(": ")
        if "diversion" not in packages:
            owned[path] = packages.split(",")[0].split(":")[0].strip()
    return owned


def main():
    root = Path(sys.argv[1]).resolve()
    listed = subprocess.run(["bash", str(root / "scripts" / "install-deps.sh"), "--list"],
                            capture_output=True, text=True, check=True).stdout.split()
    if sys.argv[2:3] == ["--leave-out"]:
        listed = [package for package in listed if package != sys.argv[3]]
    packages = installed()
    available = brought(listed, packages)
    failures = []
    programs = started_programs(root)
    found = {program: candidate_paths(program) for program in programs}
    owned = owners([name for _, names in found.values() for name in names])
    for program, places in sorted(programs.items()):
        path, names = found[program]
        package = next((owned[name] for name in names if name in owned), None)
        where = ", ".join(places[:3]) + (f" and {len(places) - 3} more" if len(places) > 3 else "")
        if path is None:
            failures.append(f"{program}: started by {where}, but no program of that name is installed; "
                            f"install the Debian package that has it and add it to scripts/install-deps.sh")
        elif package is None:
            failures.append(f"{program}: started by {where}, but {path} belongs to no Debian package")
        elif package not in available:
            failures.append(f"{program}: started by {where}, comes from the package {package}, which "
                            f"scripts/install-deps.sh does not install: add {package} to its list")
        else:
            print(f"{program:24} {package:28} {where}")
    for failure in failures:
        print("MISSING " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
