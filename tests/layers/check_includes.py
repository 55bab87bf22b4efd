#!/usr/bin/env python3
"""Checks every #include of the tree against the layer table of
docs/architecture.md.

The table's rows name each production folder, the folders it may include
directly ("may include") and what it must not include. A production folder
may include itself and what its entries reach, directly or through others;
anything else is an upward (or sideways) include. A test folder tests/<x>/
may include tests/support/, testing/, its own files, and every production
folder that does not itself reach <x> (a test may build its data with a
sibling library, never with one that stands on the code under test);
tests/support/, the test folders named after no production folder and the
helper programs in subfolders of a test folder may include every production
folder. bench/ may include every production folder. Production code never
includes tests/ or bench/.

Exit status 0 when every include is allowed, 1 with one line per offence,
2 when the table cannot be read.
"""

import argparse
import os
import re
import sys

SOURCE_EXTENSIONS = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
ROW = re.compile(r"^\|\s*([a-z_]+)/\s*\|")
FOLDER = re.compile(r"([a-z_]+)/")
# Production folders that hold support for tests (and for the programs beside
# them), which every test folder may include.
TEST_SUPPORT = {"testing"}


class TableError(Exception):
    pass


def read_layer_table(doc_path):
    """Returns ({folder: set of direct entries}, {folder: must-not text})."""
    with open(doc_path, encoding="utf-8") as doc:
        lines = doc.read().split("\n")
    try:
        start = lines.index("## Layers")
    except ValueError:
        raise TableError(f"{doc_path}: no '## Layers' section")
    header = None
    may, must_not = {}, {}
    for line in lines[start + 1:]:
        if line.startswith("## "):
            break
        if header is None:
            if line.startswith("|") and "may include" in line:
                header = [c.strip() for c in line.strip("|").split("|")]
            continue
        if not line.startswith("|"):
            if may:
                break
            continue
        match = ROW.match(line)
        if not match:
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        row = dict(zip(header, cells))
        folder = match.group(1)
        may[folder] = set(FOLDER.findall(row.get("may include", "")))
        must_not[folder] = row.get("must not include", "")
    if not may:
        raise TableError(f"{doc_path}: the Layers section has no table with a 'may include' column")
    for folder, entries in may.items():
        unknown = entries - may.keys()
        if unknown:
            raise TableError(f"{doc_path}: {folder}/ may include unknown folders {sorted(unknown)}")
    return may, must_not


def reach(may):
    """Every folder's closure under "may include"; fails on a circle."""
    closure = {}

    def visit(folder, path):
        if folder in closure:
            return closure[folder]
        if folder in path:
            raise TableError("the layer table has a circle: " + " -> ".join(path + [folder]))
        found = set()
        for entry in may[folder]:
            found |= {entry} | visit(entry, path + [folder])
        closure[folder] = found
        return found

    for folder in may:
        visit(folder, [])
    return closure


def source_files(root, top):
    base = os.path.join(root, top)
    for folder, dirs, files in os.walk(base):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for name in sorted(files):
            if name.endswith(SOURCE_EXTENSIONS):
                yield os.path.join(folder, name)


def allowed_folders(relative, may, closure):
    """The project folders that the file at `relative` may include, or None
    when the file belongs to no checked folder."""
    parts = relative.split("/")
    top = parts[0]
    production = set(may)
    if top in may:
        return {top} | closure[top]
    if top == "bench":
        return production | {"bench"}
    if top == "tests" and len(parts) > 2:
        own = parts[1]
        support = {"tests/support", "tests/" + own} | (TEST_SUPPORT & production)
        if own == "support" or own not in may or len(parts) > 3:
            return production | support
        return {f for f in production if own not in closure[f]} | support


def check(root, doc_path):
    may, must_not = read_layer_table(doc_path)
    closure = reach(may)
    offences = []

    tree = {d for d in os.listdir(root)
            if os.path.isfile(os.path.join(root, d, "CMakeLists.txt"))
            and any(n.endswith(SOURCE_EXTENSIONS) for n in os.listdir(os.path.join(root, d)))}
    tree -= {"tests", "bench"}
    for folder in sorted(tree - may.keys()):
        offences.append(f"{folder}/: a library folder that the layer table does not name")
    for folder in sorted(may.keys() - tree):
        offences.append(f"{folder}/: named in the layer table but not a library folder of the tree")

    for top in sorted(set(may) | {"tests", "bench"}):
        for path in source_files(root, top):
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            allowed = allowed_folders(relative, may, closure)
            if allowed is None:
                continue
            rules = must_not.get(relative.split("/")[0], "")
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    bracket, target = match.groups()
                    closing = ">" if bracket == "<" else '"'
                    where = f"{relative}:{number}: #include {bracket}{target}{closing}"
                    if bracket == "<":
                        if "Qt" in rules and re.match(r"Q[A-Za-z]*(/|$)", target):
                            offences.append(f"{where}: {relative.split('/')[0]}/ must not include Qt")
                        if "curl" in rules and target.startswith("curl/"):
                            offences.append(f"{where}: {relative.split('/')[0]}/ must not include curl")
                        continue
                    if os.path.exists(os.path.join(os.path.dirname(path), target)):
                        continue  # beside the including file
                    pieces = target.split("/")
                    folder = "/".join(pieces[:2]) if pieces[0] == "tests" else pieces[0]
                    if folder not in set(may) | {"tests", "bench"} and not folder.startswith("tests/"):
                        continue  # not a project path
                    if folder not in allowed:
                        offences.append(f"{where}: {folder}/ is not below {relative.rsplit('/', 1)[0]}/")
    return offences


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("root", help="the source tree")
    parser.add_argument("--doc", help="the layer document (default: ROOT/docs/architecture.md)")
    arguments = parser.parse_args()
    doc = arguments.doc or os.path.join(arguments.root, "docs", "architecture.md")
    try:
        offences = check(arguments.root, doc)
    except (TableError, OSError) as error:
        print(f"layer table: {error}", file=sys.stderr)
        return 2
    for offence in offences:
        print(offence)
    if offences:
        print(f"{len(offences)} include(s) against the layer order of {doc}")
        return 1
    print(f"every include follows the layer order of {doc}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
