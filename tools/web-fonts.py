#!/usr/bin/env python3
"""The fonts the browser build carries, cut down to what the program draws.

A page has no system fonts: every character the program shows must come
from a font it brings. This reads the program's own texts (the string
literals of its C++ sources and headers, escapes decoded, and the strings
of its window layouts), cuts the Chinese face and the Latin stand-ins down
to exactly those characters with fontTools' subsetter, and checks that
every one of them made it into the subset (a face without a character
loses it silently otherwise). The build makes the results the program's
resources under :/fonts/, and the program loads whatever is there: this
file alone names the fonts.

Usage: web-fonts.py OUTDIR SOURCE...
       web-fonts.py --list     (the files it writes, one a line)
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
    # Verdana's twin, and the toolkit's default face's.
    ("zelvora-dejavu.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", None, "latin"),
]

SIMPLE_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b",
                  "f": "\f", "v": "\v", "0": "\0", "\\": "\\", "'": "'",
                  '"': '"', "?": "?"}


def decode_escapes(body):
    """The text of a C++ string literal's body: \\u and \\U escapes as the
    characters they name, \\x and octal escapes as the bytes they are (of
    UTF-8 text), the simple escapes as their characters."""
    out, i, n = bytearray(), 0, len(body)
    while i < n:
        c = body[i]
        if c != "\\" or i + 1 == n:
            out += c.encode("utf-8")
            i += 1
            continue
        e = body[i + 1]
        if e in "uU":
            width = 4 if e == "u" else 8
            out += chr(int(body[i + 2:i + 2 + width], 16)).encode("utf-8")
            i += 2 + width
        elif e == "x":
            j = i + 2
            while j < n and body[j] in "0123456789abcdefABCDEF":
                j += 1
            out.append(int(body[i + 2:j], 16) & 0xFF)
            i = j
        elif e in "01234567":
            j = i + 1
            while j < n and j < i + 4 and body[j] in "01234567":
                j += 1
            out.append(int(body[i + 1:j], 8) & 0xFF)
            i = j
        else:
            out += SIMPLE_ESCAPES.get(e, e).encode("utf-8")
            i += 2
    return out.decode("utf-8", "replace")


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
        elif c == '"' and text[i - 1:i] == "R" and not text[i - 2:i - 1].isalnum():
            # A raw string: R"delim( ... )delim", no escapes.
            open_paren = text.index("(", i)
            close = ")" + text[i + 1:open_paren] + '"'
            end = text.index(close, open_paren)
            out.append(text[open_paren + 1:end])
            i = end + len(close)
        elif c == '"':
            i += 1
            start = i
            while i < n and text[i] != '"':
                i += 2 if text[i] == "\\" else 1
            out.append(decode_escapes(text[start:i]))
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
            chars.update(ch for ch in s if ch.isprintable())
    return chars


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(name for name, _, _, _ in FACES))
        return 0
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
