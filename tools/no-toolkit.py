#!/usr/bin/env python3
"""Stops the build when code that must stand on the platform's contracts
alone names a toolkit: a Qt header included, or a Qt name (QWidget, Qt::…,
qApp) in the code. Comments and string literals are not code.

Usage: no-toolkit.py STAMP FILE...   (STAMP is touched when all is well)
"""
import re
import sys

NAME = re.compile(r"\b(Q[A-Z]\w*|Qt::\w+|qApp|Q_[A-Z_]+|emscripten\w*|EM_\w+)\b")
INCLUDE = re.compile(r'#\s*include\s*[<"](Q\w*|qt\w*|emscripten[\w/.]*)')


def code_lines(text):
    """The text's lines with comments and string literals blanked."""
    out, i, n = [], 0, len(text)
    buf = []
    state = None
    while i < n:
        c = text[i]
        if state is None:
            if text.startswith("//", i):
                j = text.find("\n", i)
                i = n if j < 0 else j
                continue
            if text.startswith("/*", i):
                state = "block"
                i += 2
                continue
            if c == '"' and not re.match(r'#\s*include', "".join(buf).split("\n")[-1].strip()):
                state = "string"
            buf.append(c)
            i += 1
        elif state == "block":
            if text.startswith("*/", i):
                state = None
                i += 2
            else:
                buf.append("\n" if c == "\n" else " ")
                i += 1
        else:  # string
            if c == "\\":
                buf.append("  ")
                i += 2
                continue
            if c == '"':
                state = None
                buf.append(c)
            else:
                buf.append("\n" if c == "\n" else " ")
            i += 1
    return "".join(buf).split("\n")


def main(argv):
    stamp, files = argv[1], argv[2:]
    faults = []
    for path in files:
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(code_lines(f.read()), 1):
                m = INCLUDE.search(line) or NAME.search(line)
                if m:
                    faults.append(f"{path}:{number}: error: '{m.group(1)}' names a "
                                  "toolkit; this code stands on platform/'s "
                                  "contracts alone")
    if faults:
        print("\n".join(faults), file=sys.stderr)
        return 1
    with open(stamp, "w"):
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
