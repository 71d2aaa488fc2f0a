#!/usr/bin/env python3
"""The page's fonts, as WOFF2, cut down to what the program and the page show.

A page cannot count on the player's fonts (a machine without Chinese fonts
must still show every text): every character that the program draws or the
page shows comes from a face the page brings. This reads the texts: the
string literals of the program's C++ sources and headers (escapes decoded),
the strings of its window layouts, and the page's own files (an .html's
text and attributes, a .js's code and a .css's, comments left out, entities
and escapes decoded). It cuts the Chinese face and the Latin stand-ins down
to exactly those characters with fontTools' subsetter, writes them as WOFF2
(Brotli, through Debian's python3-brotli), and checks that every character
made it into the subset (a face without a character loses it silently
otherwise). The page's stylesheet declares the faces by these files' names
and the build copies them into the page's fonts/ folder: this file alone
names them. The same inputs give the same bytes.

Usage: web-fonts.py OUTDIR SOURCE...
       web-fonts.py --list     (the files it writes, one a line)
A SOURCE is read by its extension: .ui, .html, .js or .mjs, .css, or else
C++. Exits 1 naming the characters that a face lacks.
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
    ("zelvora-cjk.woff2", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0, "all"),
    ("zelvora-sans.woff2", "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", None, "latin"),
    ("zelvora-sans-bold.woff2", "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", None, "latin"),
    # Verdana's twin.
    ("zelvora-dejavu.woff2", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", None, "latin"),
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


def html_text(text):
    """An HTML file's text and attribute values, as one string: its
    comments left out, character references decoded (the tags' own names
    are ASCII, which every face holds anyway)."""
    return [html.unescape(re.sub(r"<!--.*?-->", "", text, flags=re.S))]


def js_escapes(body):
    """A JavaScript string's or template's body with its \\u, \\u{...} and
    \\x escapes decoded."""
    def one(m):
        return chr(int(m.group(1) or m.group(2) or m.group(3), 16))
    return re.sub(r"\\(?:u\{([0-9a-fA-F]+)\}|u([0-9a-fA-F]{4})|x([0-9a-fA-F]{2}))", one, body)


# After these (or at the start), a slash begins a regular expression, not a
# division.
REGEX_BEFORE = set("(,=:[!&|?{};+-*%<>~^") | {""}


def js_code(text):
    """A script's code without its comments, its strings' and templates'
    escapes decoded. Regular expressions are kept whole, so that a quote or
    a slash in one does not start a string or a comment."""
    out, i, n = [], 0, len(text)
    last = ""  # the last character of code that is not white space
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            i = text.find("*/", i + 2)
            i = n if i < 0 else i + 2
        elif c in "'\"`":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(js_escapes(text[i + 1:j]))
            last = c
            i = j + 1
        elif c == "/" and last in REGEX_BEFORE:
            j, in_class = i + 1, False
            while j < n and text[j] != "\n" and (in_class or text[j] != "/"):
                if text[j] == "\\":
                    j += 1
                elif text[j] == "[":
                    in_class = True
                elif text[j] == "]":
                    in_class = False
                j += 1
            out.append(text[i:j + 1])
            last = "/"
            i = j + 1
        else:
            out.append(c)
            if not c.isspace():
                last = c
            i += 1
    return ["".join(out)]


def css_text(text):
    """A stylesheet without its comments, its escapes (a backslash and one
    to six hex digits) decoded."""
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return [re.sub(r"\\([0-9a-fA-F]{1,6}) ?", lambda m: chr(int(m.group(1), 16)), text)]


def texts(path, text):
    if path.endswith(".ui"):
        return layout_strings(text)
    if path.endswith(".html"):
        return html_text(text)
    if path.endswith((".js", ".mjs")):
        return js_code(text)
    if path.endswith(".css"):
        return css_text(text)
    return cpp_strings(text)


def characters(sources):
    chars = set()
    for path in sources:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for s in texts(path, text):
            chars.update(ch for ch in s if ch.isprintable())
    return chars


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(name for name, _, _, _ in FACES))
        return 0
    outdir, sources = sys.argv[1], sys.argv[2:]
    os.makedirs(outdir, exist_ok=True)
    shown = characters(sources)
    latin = {ch for ch in shown if ord(ch) < 0x2E80} | set(ASCII)
    wanted_all = shown | set(ASCII)
    failed = False
    for name, face, number, which in FACES:
        wanted = wanted_all if which == "all" else latin
        out = os.path.join(outdir, name)
        # Without the faces' hinting programs, half of the bytes: browsers
        # draw the glyphs smoothed and the program makes its canvas text
        # crisp itself (platform/web/Text.cpp).
        args = ["pyftsubset", face, "--output-file=" + out,
                "--text=" + "".join(sorted(wanted)), "--layout-features=*",
                "--notdef-outline", "--name-IDs=*", "--flavor=woff2",
                "--no-hinting"]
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
        # hold every character the program and the page show.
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
