# What the tree checks read: the C++ sources of the tree, a source's code without comments
# and literals, and an allowlist of places a check lets stay.
import os
import re
import sys


def strip(text):
    """The code without comments, string and character literals (kept as empty quotes)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            out.append("\n" * text.count("\n", i, n if j < 0 else j))
            i = n if j < 0 else j + 2
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            out.append('""' + "\n" * text.count("\n", i, n if end < 0 else end))
            i = n if end < 0 else end + len(m.group(1)) + 2
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        elif c == "#" and (i == 0 or text[i - 1] == "\n"):
            # A preprocessor line (and its continuations) is no declaration.
            j = i
            while True:
                j = text.find("\n", j)
                if j < 0 or text[j - 1] != "\\":
                    break
                j += 1
            i = n if j < 0 else j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def sources(root, outside):
    """Every .cpp and .h under `root` whose path (from the root) `outside` does not match:
    {path: text}."""
    files = {}
    for folder, dirs, names in os.walk(root):
        rel = os.path.relpath(folder, root)
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not outside.match(os.path.join(rel, d) + "/"))
        for name in sorted(names):
            if name.endswith((".cpp", ".h")):
                path = os.path.normpath(os.path.join(rel, name))
                if not outside.match(path):
                    with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                        files[path] = f.read()
    return files


def allowlist(path, fields):
    """The lines of an allowlist (`fields` names its two keys, then why), each key pair mapped
    to False until a check finds it in use. Exits with a message on a line without a reason."""
    allowed = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                if line.strip() and not line.startswith("#"):
                    parts = line.split(None, 2)
                    if len(parts) < 3:
                        print(f"{path}:{number}: a line needs {fields} and why it may stay")
                        sys.exit(1)
                    allowed[(parts[0], parts[1])] = False
    return allowed
