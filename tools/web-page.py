#!/usr/bin/env python3
"""Finishes the page folder of the browser build.

Usage: web-page.py SOURCE DIR

SOURCE holds the page's own files as written (dist/web/: index.html,
page.css, page.js, sw.js, manifest.webmanifest); DIR holds the program
(zelvora.js, zelvora.wasm), favicon.png and the fonts (fonts/*.woff2).
This:
  - copies the page's files into DIR;
  - draws the home-screen icons, icon-192.png and icon-512.png, from the
    game's own icon (tools/mkart.py), in whole-number enlargements;
  - names the build: the first 16 hex digits of a SHA-256 over every file
    the page serves, so that any change to any of them is a new build;
  - writes that id and the program's size into index.html (the progress
    bar counts against the size), and the id and the list of files into
    sw.js (its cache is named for the build);
  - writes NAME.br (Brotli, quality 11) and NAME.gz (gzip -9, no name or
    time inside) beside the WebAssembly, every script and the style sheet,
    for hosts that serve compressed files as they are (the fonts are
    compressed already).
Every output depends on the inputs alone: the same files give the same
bytes. Prints the build's id.
"""
import gzip
import hashlib
import io
import json
import os
import sys

import brotli

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mkart  # noqa: E402  (the game's art, drawn by code)

# What the service worker keeps: every file the page may ask for.
SERVED = ["index.html", "page.css", "page.js", "manifest.webmanifest",
          "favicon.png", "icon-192.png", "icon-512.png", "zelvora.js",
          "zelvora.wasm"]
PAGE = ["index.html", "page.css", "page.js", "sw.js", "manifest.webmanifest"]
COMPRESSED = ["zelvora.wasm", "zelvora.js", "page.js", "page.css", "sw.js"]
ICONS = {"icon-192.png": 6, "icon-512.png": 16}  # 32-pixel icon times k


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def gzip_bytes(data):
    out = io.BytesIO()
    with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=out, mtime=0) as f:
        f.write(data)
    return out.getvalue()


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    source, folder = argv[1], argv[2]
    page = {name: read(os.path.join(source, name)) for name in PAGE}
    fonts = sorted("fonts/" + f for f in os.listdir(os.path.join(folder, "fonts"))
                   if f.endswith(".woff2"))
    served = SERVED + fonts
    for name in ("page.css", "page.js", "manifest.webmanifest"):
        write(os.path.join(folder, name), page[name])

    rgba = mkart.icon_rgba(mkart.make_icon())
    for name, k in ICONS.items():
        write(os.path.join(folder, name), mkart.encode_png(mkart.enlarge(rgba, k)))

    digest = hashlib.sha256()
    for name in sorted(served + ["sw.js"]):
        data = page[name] if name in page else read(os.path.join(folder, name))
        digest.update(name.encode() + b"\0" + data + b"\0")
    build = digest.hexdigest()[:16]
    wasm_bytes = os.path.getsize(os.path.join(folder, "zelvora.wasm"))

    fills = {
        "index.html": {"@BUILD@": build, "@WASM_BYTES@": str(wasm_bytes)},
        # "./" is the page's own address, the folder; sw.js is not its own
        # file to keep (the browser fetches it past every cache).
        "sw.js": {"@BUILD@": build, "@FILES@": json.dumps(["./"] + served)},
    }
    for name, fill in fills.items():
        text = page[name].decode("utf-8")
        for mark, value in fill.items():
            if mark not in text:
                sys.stderr.write("web-page: %s has no %s to fill\n" % (name, mark))
                return 1
            text = text.replace(mark, value)
        write(os.path.join(folder, name), text.encode("utf-8"))

    for name in COMPRESSED:
        data = read(os.path.join(folder, name))
        write(os.path.join(folder, name + ".br"), brotli.compress(data, quality=11))
        write(os.path.join(folder, name + ".gz"), gzip_bytes(data))
    print(build)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
