#!/usr/bin/env python3
# Fails when a folder writes another folder's state. A folder's state is what one of its
# accessors gives (`T &name()` returning a part of plat::program(), called from elsewhere as
# `folder::name()`); outside the folder it is read, and changed only through named functions
# of its owner. A write is an assignment or increment of one of its fields (also through a
# non-const reference bound to the state or to a field of it), or a call of a changing
# member (clear, append, insert...) on a field. Each file that still writes another folder's
# state needs a line in the allowlist (cmake/state_writes_allowed.txt: path, owner folder,
# why); a line that matches no write any more fails too, so the list stays true.
#   python3 check_state_writes.py <source folder> [<allowlist>]
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cpp_source import allowlist, sources, strip  # noqa: E402

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
allow_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "cmake", "state_writes_allowed.txt")
outside = re.compile(r"^(tests|bench|demo|cmake|scripts|docs|build[^/]*)/")

# Files at the tree's root belong to no folder.
files = {p: strip(t) for p, t in sources(root, outside).items() if "/" in p}


def folder_of(path):
    return path.split("/")[0]


# The accessors: (owner folder, function name).
accessor_def = re.compile(r"&\s*(\w+)\s*\(\s*\)\s*\{\s*return\s+plat::program\(\)\s*\.\s*part\s*<")
accessors = sorted({(folder_of(p), m.group(1)) for p, code in files.items() for m in accessor_def.finditer(code)})

CHANGING = (
    r"clear|append|prepend|push_back|push_front|emplace_back|insert|remove|removeAt|removeAll|removeOne|"
    r"replace|resize|fill|chop|truncate|swap|erase|take|takeAt|takeFirst|takeLast|squeeze|reserve"
)
ASSIGN = r"(?:=(?!=)|\+=|-=|\*=|/=|%=|\|=|&=|\^=|<<=|>>=|\+\+|--)"
# What follows a state to reach one of its fields: `.Field`, `.Field[i]`, `.Field.Sub`, `.level()`.
PATH = r"\s*\.\s*(\w+)((?:\s*\[[^\]\n]*\]|\s*\.\s*\w+|\s*\(\s*\))*)"


def writes_in(code, target):
    """The fields of the state reached by `target` (a regex) that the code changes."""
    found = []
    for m in re.finditer(target + PATH + r"\s*" + ASSIGN, code):
        found.append((m.start(), m.group(1)))
    for m in re.finditer(r"(?:\+\+|--)\s*" + target + PATH, code):
        found.append((m.start(), m.group(1)))
    for m in re.finditer(target + PATH + r"\s*\.\s*(?:" + CHANGING + r")\s*\(", code):
        found.append((m.start(), m.group(1)))
    return found


def aliases_in(code, target):
    """Names bound as non-const references to the state reached by `target` or to a part of
    it: (name, the field bound or None for the state itself, where)."""
    names = []
    for m in re.finditer(r"([\w:<>,\s]*?)&\s*(\w+)\s*=\s*[^;=]*?" + target + r"(?!\w)(" + PATH + ")?", code):
        decl = m.group(1)
        if not re.search(r"\bconst\b", decl.split(";")[-1].split("{")[-1].split("}")[-1]):
            field = m.group(4) if m.group(4) and not (m.group(5) or "").strip().startswith("(") else None
            names.append((m.group(2), field, m.start(2)))
    return names


faults = {}  # (path, owner) -> [(line, field)]
for path, code in sorted(files.items()):
    own = folder_of(path)
    for owner, name in accessors:
        if owner == own:
            continue
        direct = r"\b" + owner + r"::" + name + r"\s*\(\s*\)"
        if not re.search(direct, code):
            continue
        targets = [direct]
        seen = set()
        while targets:
            t = targets.pop()
            for at, field in writes_in(code, t):
                faults.setdefault((path, owner), []).append((code.count("\n", 0, at) + 1, field))
            for alias, field, at in aliases_in(code, t):
                if field:  # a field handed on to be changed through the reference
                    faults.setdefault((path, owner), []).append((code.count("\n", 0, at) + 1, field))
                elif alias not in seen:
                    seen.add(alias)
                    targets.append(r"(?<![\w.>:])" + alias)

allowed = allowlist(allow_path, "the path, the owner folder")

unlisted = []
for key, places in sorted(faults.items()):
    if key in allowed:
        allowed[key] = True
        continue
    where = ", ".join(f"{line} ({field})" for line, field in sorted(set(places))[:6])
    unlisted.append(f"{key[0]} writes {key[1]}/'s state at line {where}")
stale = [f"{path} {owner}" for (path, owner), seen in allowed.items() if not seen]
count = len({path for path, _ in faults})
if unlisted or stale:
    if unlisted:
        print("Files that write another folder's state (change it through a named function of")
        print("its owner, or give the file a line in " + os.path.relpath(allow_path, root) + " saying why):")
        print("  " + "\n  ".join(unlisted))
    if stale:
        print("Allowlist lines that match no write any more (remove them):")
        print("  " + "\n  ".join(stale))
    print(f"{len(files)} files, {len(accessors)} states, {count} files writing another folder's state")
    sys.exit(1)
print(f"Each folder's state is written by its own folder or a listed file ({count} listed files)")
