#!/usr/bin/env python3
"""Runs each reader once on a few generated large inputs, with a time and memory cap per
input, so that a reader whose cost grows with the square of its input, or that keeps
memory without bound, fails CI; the fuzzing itself stops at 64 KiB inputs.

    large_inputs.py <folder of the fuzz programs> [seconds] [MiB]

Each input goes to its target's libFuzzer program as a file (run once), with libFuzzer's
own -timeout and -rss_limit_mb.
"""
import os
import subprocess
import sys
import tempfile
import time

CRLF = b"\r\n"


def cp(text):
    return text.encode("cp1251")


def inputs():
    """(target, name, bytes): each a size no real course reaches."""
    yield ("definitions", "a million question records",
           CRLF.join([b"[PARAGRAPH1]", b"TEXT=q"] + [b"?"] * 1_000_000) + CRLF)
    yield ("crossword", "a million crossword headings",
           CRLF.join([b"[CROSSWRD1]", cp("1;1;ДОМ;д")] + [b"[HORIZ]", b"[VERT]"] * 500_000) + CRLF)
    yield ("works", "a work cell of 32,768 lines",
           b"#0~0~" + CRLF.join([cp("строка %d" % i) for i in range(32768)]) + CRLF)
    # 16 MB, sixteen times the line cap: the fuzzing harness itself holds an input three
    # times over, so a larger line would measure the harness rather than the reader.
    yield ("works", "a work line of 16 MB", b"#0~0~" + b"a" * 16_000_000 + CRLF)


def main():
    folder = sys.argv[1]
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    mib = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    failed = 0
    with tempfile.TemporaryDirectory() as scratch:
        for target, name, data in inputs():
            exe = os.path.join(folder, "fuzz_" + target)
            path = os.path.join(scratch, target + ".in")
            with open(path, "wb") as f:
                f.write(data)
            start = time.monotonic()
            # AddressSanitizer keeps freed memory aside (256 MB by default) to catch use
            # after free: with a small quarantine the memory counted is the reader's own.
            env = dict(os.environ)
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS", ""), "quarantine_size_mb=8"]))
            run = subprocess.run([exe, "-timeout=%d" % seconds, "-rss_limit_mb=%d" % mib, path],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
            took = time.monotonic() - start
            ok = run.returncode == 0
            print("large input %s: %s, %.1f MB, %.1f s: %s" % (
                target, name, len(data) / 1e6, took, "ok" if ok else "FAILED"))
            if not ok:
                failed += 1
                sys.stdout.write(run.stdout.decode("utf-8", "replace")[-3000:])
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
