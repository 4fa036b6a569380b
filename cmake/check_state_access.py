#!/usr/bin/env python3
# Fails where the compiler cannot see a way round a state's owner. A folder's state is what
# one of its writable accessors gives (`T &name()` returning a part of plat::program());
# the compiler keeps other folders off it as long as every such accessor is declared only
# in its folder's writable_state.h, which compiles in that folder alone (the build defines
# KRON_FOLDER_<FOLDER> for it, KRON_WRITES_ALL_STATES for tests and benchmarks). So this
# check fails on
#   - a writable accessor declared anywhere else (a public header, another folder's source);
#   - a source that defines or undefines one of those marks itself;
#   - a const_cast of what a const accessor gives (`const T &name() { return writableX(); }`).
# Reading a const state, and changing it through the owner's named functions, the compiler
# checks by itself.
#   python3 check_state_access.py <source folder>
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cpp_source import sources, strip  # noqa: E402

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
outside = re.compile(r"^(tests|bench|demo|cmake|scripts|docs|build[^/]*)/")

# Files at the tree's root belong to no folder.
raw = {p: t for p, t in sources(root, outside).items() if "/" in p}
files = {p: strip(t) for p, t in raw.items()}


def folder_of(path):
    return path.split("/")[0]


def line_of(code, at):
    return code.count("\n", 0, at) + 1


writable_def = re.compile(
    r"(?<![\w:])(const\s+)?[\w:<>,\s]*?&\s*(\w+)\s*\(\s*\)\s*\{\s*return\s+plat::program\(\)\s*\.\s*part\s*<")
const_def = re.compile(r"\bconst\s+[\w:<>,]+\s*&\s*(\w+)\s*\(\s*\)\s*\{\s*return\s+(\w+)\s*\(\s*\)\s*;")

accessors = {}  # name -> owner folder
for path, code in files.items():
    for m in writable_def.finditer(code):
        if not m.group(1):
            accessors[m.group(2)] = folder_of(path)
const_accessors = sorted({m.group(1) for code in files.values() for m in const_def.finditer(code) if m.group(2) in accessors})

faults = []
for path, code in sorted(files.items()):
    for name, owner in sorted(accessors.items()):
        for m in re.finditer(r"([\w:<>,]+)\s*&\s*" + name + r"\s*\(\s*\)\s*;", code):
            const = re.search(r"\bconst\s*$", code[max(0, m.start() - 40) : m.start()])
            if not const and m.group(1) != "const" and path != owner + "/writable_state.h":
                faults.append(f"{path}:{line_of(code, m.start())} declares {owner}/'s writable {name}() "
                              f"outside {owner}/writable_state.h")
    for m in re.finditer(r"^\s*#\s*(?:define|undef)\s+(KRON_FOLDER_\w+|KRON_WRITES_ALL_STATES)\b", raw[path], re.M):
        faults.append(f"{path}:{line_of(raw[path], m.start())} sets the build's mark {m.group(1)} itself")
    for name in const_accessors:
        for m in re.finditer(r"\bconst_cast\s*<[^>]*>\s*\([^;]*?\b" + name + r"\s*\(\s*\)", code):
            faults.append(f"{path}:{line_of(code, m.start())} casts the const away from {name}()")

if faults:
    print("Ways round a state's owner that the compiler does not see (declare a writable accessor")
    print("in its folder's writable_state.h only; give other folders a named function instead):")
    print("  " + "\n  ".join(faults))
print(f"{len(files)} files, {len(accessors)} writable accessors, {len(const_accessors)} const ones, "
      f"{len(faults)} ways round their owners")
sys.exit(1 if faults else 0)
