#!/usr/bin/env python3
"""The fonts the browser build carries, cut down to what the program draws.

A page has no system fonts: every character the program shows must come
from a font it brings. This reads the program's own texts (the string
literals of its C++ sources and the strings of its window layouts), cuts
the Chinese face and the Latin stand-ins down to exactly those characters
with fontTools' subsetter, and checks that every one of them made it into
the subset (a face without a character loses it silently otherwise). The
build makes the results the program's resources under :/fonts/.

Usage: web-fonts.py OUTDIR SOURCE...
Exits 1 naming the characters that a face lacks.
"""
import html
import os
import re
import subprocess
import sys

from fontTools.ttLib import TTFont

ASCII = "".join(chr(c) for c in range(0x20, 0x7F))

# (file written, face it comes from, font number in a collection, which
# characters: "all" of the program's, or "latin" ones only).
FACES = [
    ("zelvora-cjk.ttf", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0, "all"),
    ("zelvora-sans.ttf", "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", None, "latin"),
    ("zelvora-sans-bold.ttf", "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", None, "latin"),
]


def cpp_strings(text):
    """The contents of the string literals of C++ source text; comments and
    character literals are skipped."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            i = text.find("*/", i + 2)
            i = n if i < 0 else i + 2
        elif c == "'":
            i += 1
            while i < n and text[i] != "'":
                i += 2 if text[i] == "\\" else 1
            i += 1
        elif c == '"':
            i += 1
            start = i
            while i < n and text[i] != '"':
                i += 2 if text[i] == "\\" else 1
            out.append(text[start:i])
            i += 1
        else:
            i += 1
    return out


def layout_strings(text):
    return [html.unescape(s) for s in re.findall(r"<string[^>]*>(.*?)</string>", text, re.S)]


def program_characters(sources):
    chars = set()
    for path in sources:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        strings = layout_strings(text) if path.endswith(".ui") else cpp_strings(text)
        for s in strings:
            chars.update(ch for ch in s if ch.isprintable() and ch != "\\")
    return chars


def main():
    outdir, sources = sys.argv[1], sys.argv[2:]
    os.makedirs(outdir, exist_ok=True)
    program = program_characters(sources)
    latin = {ch for ch in program if ord(ch) < 0x2E80} | set(ASCII)
    wanted_all = program | set(ASCII)
    failed = False
    for name, face, number, which in FACES:
        wanted = wanted_all if which == "all" else latin
        out = os.path.join(outdir, name)
        args = ["pyftsubset", face, "--output-file=" + out,
                "--text=" + "".join(sorted(wanted)), "--layout-features=*",
                "--notdef-outline", "--name-IDs=*"]
        if number is not None:
            args.append("--font-number=%d" % number)
        # Its one warning, on a timestamp table it drops, is no news.
        run = subprocess.run(args, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0:
            sys.stderr.write(run.stderr)
            return 1
        cmap = TTFont(out).getBestCmap()
        missing = sorted(ch for ch in wanted if ord(ch) not in cmap and ch != " ")
        # The Latin faces only stand in for Latin text; the Chinese face must
        # hold every character the program shows.
        if which == "all" and missing:
            print("web-fonts: %s lacks %s" % (face, " ".join(
                "%s (U+%04X)" % (ch, ord(ch)) for ch in missing)), file=sys.stderr)
            failed = True
        elif missing:
            print("web-fonts: %s lacks %d Latin characters: %s" % (
                face, len(missing), "".join(missing)), file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
