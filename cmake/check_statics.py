#!/usr/bin/env python3
# Fails when a folder, the platform layer included, keeps a mutable static outside the program
# state (plat::program().part<T>(), which plat::resetProgramState() resets): a namespace-scope
# variable, a function's `static` local or a `static inline` data member that is neither
# const nor constexpr (a pointer to const data is mutable). Passed without a line: form holders
# (plat::FormSlot, plat::FormInstances, a QPointer to a class that derives from a Qt window: a
# form is made anew after its own unload) and service
# objects whose class holds no data. Every other one needs a line in the allowlist
# (cmake/statics_allowed.txt: path, name, why it may stay); a line that no longer matches
# fails too, so the list stays true.
#   python3 check_statics.py <source folder> [<allowlist>]
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cpp_source import allowlist, sources, strip  # noqa: E402

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
allow_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "cmake", "statics_allowed.txt")
# platform/ is the layer below; tests, benchmarks, the demo's tools and build folders stand
# outside the house.
outside = re.compile(r"^(tests|bench|demo|cmake|scripts|docs|build[^/]*)/")


def before_value(s):
    """A declaration up to its initializer (`=` or `{` outside parentheses)."""
    depth = 0
    for i, c in enumerate(s):
        depth += {"(": 1, ")": -1}.get(c, 0)
        if depth == 0 and (c == "{" or c == "=" and s[i + 1 : i + 2] != "="):
            return s[:i]
    return s


def words(s):
    return re.findall(r"[A-Za-z_]\w*", s)


def assigns(head):
    """Whether the text gives a value with `=` outside brackets (no `==`, `<=`, `operator=`)."""
    depth = 0
    for i, c in enumerate(head):
        depth += {"(": 1, ")": -1, "[": 1, "]": -1}.get(c, 0)
        if depth == 0 and c == "=" and head[i + 1 : i + 2] != "=" and head[i - 1 : i] not in ("=", "!", "<", ">"):
            if not head[:i].rstrip().endswith("operator"):
                return True
    return False


def kind_of_block(head):
    """What a `{` opens, from the text before it since the last statement."""
    h = head.strip()
    if assigns(h):
        # A value that holds a lambda or a list: `static T *p = [] { ... }();`.
        return "init"
    if re.search(r"\bnamespace\b[\w:\s]*$", h) or re.match(r'^extern\s*""$', h):
        return "namespace"
    if re.search(r"(=|\breturn|[\[(,]|^)\s*$", h) or re.search(r"\w\s*$", h) and not re.search(
        r"\b(class|struct|union|enum|else|do|try|const|override|final|noexcept|mutable)\s*$", h
    ):
        # `= {`, `x{...}`, `f({...})`, `return {...}`: an initializer, unless a class head.
        if re.search(r"^(template\s*<.*>\s*)?(class|struct|union|enum)\b", h) or re.search(
            r"\b(class|struct|union|enum)\s+\w+(\s*:[^;]*)?$", h
        ):
            return "class"
        return "init"
    if re.search(r"^(template\s*<.*>\s*)?(\w+\s+)*(class|struct|union|enum)\b", h) and "(" not in h.split(":")[0]:
        return "class"
    return "code"


def declared_name(stmt):
    """The declared name of a variable declaration, or None when it declares none."""
    s = re.sub(r"\s+", " ", stmt).strip()
    if not s or re.match(
        r"^(using|typedef|template|friend|extern|static_assert|namespace|class|struct|union|enum|return|"
        r"public|private|protected|Q_\w+|case|default|goto|break|continue|operator)\b",
        s,
    ):
        return None
    if re.match(r"^[A-Z_0-9]+\(", s):  # a macro use
        return None
    # Cut the initializer off: `= ...`, `{...}` after the name.
    head = before_value(s).strip()
    pointer = re.search(r"\(\s*\*\s*([A-Za-z_][\w:]*)\s*\)\s*\(", head)
    if pointer:  # a pointer to a function: `void (*hook)(int) = nullptr`
        return pointer.group(1)
    if re.search(r"\)\s*(const)?$", head):
        # `T name(args)`: a function declaration unless every argument is a value.
        m = re.match(r"^(.*?)([\w:~]+)\s*\((.*)\)\s*(const)?\s*$", head)
        if not m or m.group(2).split("::")[-1] in ("operator",) or "operator" in head:
            return None
        args = m.group(3).strip()
        if args in ("", "void") or re.search(r"([\w>)\]]\s+|[&*]\s*)[A-Za-z_]\w*\s*(,|=|$)", args):
            return None
        if not m.group(1).strip():
            return None
        head = m.group(1) + m.group(2)
    head = re.sub(r"\[[^\]]*\]\s*$", "", head).strip()
    m = re.search(r"([A-Za-z_][\w:]*)$", head)
    if not m or not words(head[: m.start()]):
        return None
    return m.group(1)


def is_const(stmt):
    """Whether the variable itself cannot change: `const T`, `T *const`; a pointer to const
    data (`const T *p`) can be pointed elsewhere, so it is mutable."""
    head = before_value(stmt).split("(")[0]
    while re.search(r"<[^<>]*>", head):  # template arguments say nothing of the variable
        head = re.sub(r"<[^<>]*>", "", head)
    if re.search(r"\bconstexpr\b", head):
        return True
    last_star = head.rfind("*")
    return bool(re.search(r"\bconst\b", head[last_star + 1 :] if last_star >= 0 else head))


def scan(path, text):
    """Every mutable static of one file: (line, name, kind, statement)."""
    code = strip(text)
    found = []
    stack = []  # block kinds: namespace, class, code, init
    stmt_start = 0
    i = 0
    n = len(code)

    def report(stmt, at, kind):
        name = declared_name(stmt)
        if name:
            at += len(code[at:]) - len(code[at:].lstrip())
            found.append((code.count("\n", 0, at) + 1, name, kind, re.sub(r"\s+", " ", stmt).strip()))

    def scope():
        for k in reversed(stack):
            if k != "init":
                return k
        return "namespace"

    def look(stmt, at):
        s = re.sub(r"\s+", " ", stmt).strip()
        s = re.sub(r"^\[\[[^\]]*\]\]\s*", "", s)
        where = scope()
        if where == "namespace":
            if not is_const(s):
                report(s, at, "namespace")
        elif where == "code":
            if re.match(r"^(static|thread_local)\b(?!_)", s) and not is_const(s):
                report(re.sub(r"^(static |thread_local )+", "", s), at, "function-local")
        elif where == "class":
            if re.match(r"^(static inline|inline static)\b", s) and not is_const(s):
                report(re.sub(r"^(static inline|inline static) ", "", s), at, "static inline member")

    while i < n:
        c = code[i]
        if c == "{":
            head = code[stmt_start:i]
            inner = stack[-1] if stack else "namespace"
            kind = "init" if inner == "init" else kind_of_block(head)
            if kind == "init" and inner != "init":
                # The declaration goes on after its initializer; looked at on its `;`.
                depth = 1
                j = i + 1
                while j < n and depth:
                    depth += {"{": 1, "}": -1}.get(code[j], 0)
                    j += 1
                i = j
                continue
            stack.append(kind)
            stmt_start = i + 1
        elif c == "}":
            if stack:
                stack.pop()
            stmt_start = i + 1
        elif c == ";":
            look(code[stmt_start:i], stmt_start)
            stmt_start = i + 1
        elif c == ":" and scope() == "class" and re.search(r"\b(public|private|protected|signals|slots)\s*$", code[stmt_start:i]):
            stmt_start = i + 1
        i += 1
    return found


# Allowed without a line: a form's holder, a QPointer to a window (it clears itself when the
# window goes), and a service object whose class holds no data.
form_holder = re.compile(r"^(static )?(inline )?(plat::)?(FormSlot|FormInstances)\s*<")
guarded = re.compile(r"^(static )?(inline )?QPointer\s*<\s*([\w:]+)\s*>")
qt_windows = {"QWidget", "QMainWindow", "QDialog", "QMdiSubWindow", "QWindow"}


def is_window(name, classes, seen=()):
    if name in qt_windows:
        return True
    if name not in classes or name in seen:
        return False
    return any(is_window(b, classes, seen + (name,)) for b in classes[name][1])


def data_members(files):
    """The classes defined in the scanned files and whether each has data members."""
    classes = {}
    for path, code in files.items():
        for m in re.finditer(r"\b(class|struct)\s+(\w+)\s*(final\s*)?(:[^{;]*)?\{", code):
            depth, j = 1, m.end()
            body = []
            while j < len(code) and depth:
                ch = code[j]
                depth += {"{": 1, "}": -1}.get(ch, 0)
                if depth == 1 and ch != "}":
                    body.append(ch)
                elif depth == 1:
                    body.append(";")
                j += 1
            members = []
            for stmt in "".join(body).split(";"):
                s = re.sub(r"\s+", " ", re.sub(r"\b(public|private|protected|signals|slots)\s*:", "", stmt)).strip()
                if not s or re.match(r"^(static|using|typedef|friend|enum|class|struct|template|Q_\w+)\b", s):
                    continue
                head = before_value(s)
                if re.search(r"\)\s*(const|override|final|noexcept|volatile|&|\s)*$", head) and not re.search(r"\(\s*\*\s*\w+\s*\)\s*\(", head):
                    continue
                members.append(s)
            bases = re.findall(r"(?:public|private|protected)?\s*([\w:]+)\s*(?:,|$)", (m.group(4) or ":")[1:].strip())
            classes[m.group(2)] = (members, [b.split("::")[-1] for b in bases if b])
    return classes


def holds_no_data(name, classes, seen=()):
    if name not in classes or name in seen:
        return False
    members, bases = classes[name]
    return not members and all(holds_no_data(b, classes, seen + (name,)) for b in bases)


files = sources(root, outside)
classes = data_members({p: strip(t) for p, t in files.items()})

allowed = allowlist(allow_path, "the path, the name")

faults = []
total = 0
for path in sorted(files):
    for line, name, kind, stmt in scan(path, files[path]):
        if form_holder.match(stmt):
            continue
        pointee = guarded.match(stmt)
        if pointee and is_window(pointee.group(3).split("::")[-1], classes):
            continue
        type_name = re.match(r"^(?:static )?(?:inline )?([\w:]+)\s+\w+$", before_value(stmt).strip())
        if type_name and holds_no_data(type_name.group(1).split("::")[-1], classes):
            continue
        total += 1
        if (path, name) in allowed:
            allowed[(path, name)] = True
        else:
            faults.append(f"{path}:{line}: {name} ({kind}): {stmt[:100]}")
stale = [f"{path} {name}" for (path, name), seen in allowed.items() if not seen]
if faults or stale:
    if faults:
        print("Mutable statics outside the program state (move them into a part of plat::program(),")
        print("or give each a line in " + os.path.relpath(allow_path, root) + " saying why it may stay):")
        print("  " + "\n  ".join(faults))
    if stale:
        print("Allowlist lines that match no static any more (remove them):")
        print("  " + "\n  ".join(stale))
    print(f"{len(files)} files, {total} mutable statics, {len(faults)} not listed, {len(stale)} stale lines")
    sys.exit(1)
print(f"Every mutable static is in the program state or listed ({len(files)} files, {total} listed)")
