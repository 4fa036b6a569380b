#!/usr/bin/env python3
# Fails when a doc names a path of the repository that does not exist: README.md,
# CONTRIBUTING.md, docs/*.md and every folder's README.md are read for words like
# `stage/modal_step.h`, platform/fx/ or fr_klass.cpp. A path counts as the repository's when
# its first part is an entry of the root or of the doc's own folder (so USERS/All.txt or
# Lib/kronav32, which the program makes at run time, are not checked); a bare source file
# name must exist in the doc's folder or anywhere in the tree. Names with placeholders
# (<folder>) and build products (build*/...) are left alone; "*" matches as a glob.
#   python3 check_doc_paths.py <source folder>
import glob
import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
skipped_dirs = {".git", "node_modules"}


def walk():
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in skipped_dirs and not d.startswith("build")]
        yield folder, files


docs = [os.path.join(root, name) for name in ("README.md", "CONTRIBUTING.md")]
docs += sorted(glob.glob(os.path.join(root, "docs", "*.md")))
all_files = set()
for folder, files in walk():
    all_files.update(files)
    if folder != root and "README.md" in files and not os.path.relpath(folder, root).startswith("tests/fuzz"):
        docs.append(os.path.join(folder, "README.md"))
docs = [d for d in docs if os.path.isfile(d)]

path_word = re.compile(r"(?<![\w./<>*\\-])([\w.*-]+(?:/[\w.*-]+)+/?|[\w.*-]+/)(?![\w<>{])")
file_word = re.compile(r"(?<![\w./\\*<>-])([\w-]+\.(?:h|cpp|c|sh|cmake|py))\b")


# "script/call_levels" names the pair call_levels.h and .cpp.
def exists(base, path):
    return any(glob.glob(os.path.join(base, p)) for p in (path, path + ".*"))


missing = []
checked = 0
for doc in docs:
    here = os.path.dirname(doc)
    text = open(doc, encoding="utf-8").read()
    for number, line in enumerate(text.splitlines(), 1):
        for match in path_word.finditer(line):
            path = match.group(1).rstrip(".").removeprefix("./")
            first = path.split("/")[0]
            if first.startswith("build") or "://" in line[max(0, match.start() - 3):match.start() + 1]:
                continue
            if not (os.path.exists(os.path.join(root, first)) or os.path.exists(os.path.join(here, first))):
                continue
            checked += 1
            if not (exists(root, path) or exists(here, path)):
                missing.append(f"{os.path.relpath(doc, root)}:{number} names {path}")
        for match in file_word.finditer(line):
            name = match.group(1)
            if "/" in line[max(0, match.start() - 1):match.start()]:
                continue
            checked += 1
            if not (os.path.exists(os.path.join(here, name)) or name in all_files):
                missing.append(f"{os.path.relpath(doc, root)}:{number} names {name}")

for line in missing:
    print(line)
print(f"{len(docs)} docs, {checked} paths checked, {len(missing)} missing")
sys.exit(1 if missing else 0)
