#!/usr/bin/env python3
# Fails when files of one folder include each other: a file's unit is its name without the
# extension (x.h with x.cpp), and a unit that includes the header of another unit of its own
# folder must not be included back, directly or round a longer loop. A loop means neither
# file can be read, built or tested without the other; the usual way out is a third file
# below both (what they share) or above both (what joins them). A loop not yet taken apart
# has a line in the list (cmake/include_cycles_allowed.txt: the folder, its files, why); a
# loop that grows, a new one and a line that matches no loop any more all fail, so the list
# only shrinks.
#   python3 check_include_cycles.py <source folder> [<list>]
import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
allow_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "cmake", "include_cycles_allowed.txt")
# Build folders stand outside the tree.
outside = re.compile(r"^build[^/]*/|/build[^/]*/")
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

units = {}  # folder -> {unit: set of units of that folder it includes}
files = 0
for base, dirs, names in os.walk(root):
    dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not re.match(r"build", d))
    rel = os.path.relpath(base, root)
    rel = "" if rel == "." else rel
    for name in sorted(names):
        stem, ext = os.path.splitext(name)
        if ext not in (".h", ".cpp", ".hpp", ".cc"):
            continue
        files += 1
        with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
            text = f.read()
        edges = units.setdefault(rel, {}).setdefault(stem, set())
        for target in include.findall(text):
            # "folder/x.h" from the tree's root, or "x.h" beside the file.
            for candidate in (os.path.normpath(os.path.join(rel, target)), os.path.normpath(target)):
                if os.path.isfile(os.path.join(root, candidate)):
                    folder, header = os.path.split(candidate)
                    other = os.path.splitext(header)[0]
                    if folder == rel and other != stem:
                        edges.add(other)
                    break

cycles = []
for folder in sorted(units):
    graph = units[folder]
    # Tarjan's strongly connected components: each one of more than one unit is a loop.
    index, low, stack, on, counter = {}, {}, [], set(), [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in graph:
                continue
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1:
                cycles.append((folder, sorted(part)))

    for v in sorted(graph):
        if v not in index:
            visit(v)

allowed = {}
if os.path.exists(allow_path):
    with open(allow_path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if not line.strip() or line.startswith("#"):
                continue
            head, _, why = line.partition("|")
            folder, _, names = head.partition(":")
            if not why.strip() or not names.split():
                print("%s:%d: a line needs the folder, its files and why the loop stays" % (allow_path, number))
                sys.exit(1)
            allowed[(folder.strip(), tuple(sorted(names.split())))] = False

faults = 0
for folder, part in cycles:
    key = (folder, tuple(part))
    if key in allowed:
        allowed[key] = True
        continue
    faults += 1
    prefix = folder + "/" if folder else ""
    print("files that include each other in %s: %s" % (folder or ".", ", ".join(prefix + p for p in part)))
stale = ["%s: %s" % (key[0], " ".join(key[1])) for key, seen in allowed.items() if not seen]
for line in stale:
    print("a listed loop that is no longer there (take its line out): " + line)
print("%d files checked, %d include cycles, %d not listed, %d stale lines" % (files, len(cycles), faults, len(stale)))
sys.exit(1 if faults or stale else 0)
