#!/usr/bin/env python3
"""tools/web-fonts.py: which characters it reads from each kind of text
(comments left out, escapes and entities decoded), and the faces it writes:
WOFF2 under the page's names, holding those characters, the same bytes
from the same inputs, and a build stopped by a character no face has."""
import os
import runpy
import subprocess
import sys
import tempfile
import types
import unittest

from fontTools.ttLib import TTFont

TOOL = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "web-fonts.py")
# The tool's functions, read from its file (its name is no module's).
web_fonts = types.SimpleNamespace(**runpy.run_path(TOOL))

NAMES = ["zelvora-cjk.woff2", "zelvora-sans.woff2", "zelvora-sans-bold.woff2",
         "zelvora-dejavu.woff2"]

# (what, file name, text, characters it shows, characters it does not)
TEXTS = [
    ("C++ literals and escapes", "a.cpp",
     '// 注释\nconst char *s = "\\u6e38戏"; /* 块 */ char c = \'"\'; auto r = R"(原文)";',
     "游戏原文", "注释块"),
    ("a layout's strings", "a.ui",
     "<!-- 注 --><property><string>开&amp;始</string></property>", "开&始", "注"),
    ("a page's text and attributes", "index.html",
     '<!-- 注\n释 --><p title="标题">正文 &#x4e2d;&lt;</p>', "标题正文中<", "注释"),
    ("a script's strings, templates and escapes", "page.js",
     "// 注释\nconst a = \"游戏\"; /* 块\n */ let b = '\\u6e38'; const t = `模板${a}`;"
     ' const u = "a // b"; const d = "后";', "游戏模板后", "注释块"),
    ("slashes in a script: a regular expression, a division", "page.js",
     "const r = /[/\"']/g; const q = '前' // 注\n; const h = w / 2 / 3; s = '后';",
     "前后", "注"),
    ("a stylesheet's strings and escapes", "page.css",
     '/* 注 */ .a::after { content: "\\23EF  文"; }', "\u23ef文", "注"),
]


class Characters(unittest.TestCase):
    def test_texts(self):
        for what, name, text, shown, hidden in TEXTS:
            with self.subTest(what), tempfile.TemporaryDirectory() as d:
                path = os.path.join(d, name)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
                got = web_fonts.characters([path])
                self.assertLessEqual(set(shown), got)
                self.assertFalse(set(hidden) & got, "read from a comment")


class Faces(unittest.TestCase):
    def write(self, d, name, text):
        path = os.path.join(d, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def run_tool(self, out, sources):
        return subprocess.run([sys.executable, TOOL, out, *sources],
                              capture_output=True, text=True)

    def test_the_page_names(self):
        r = subprocess.run([sys.executable, TOOL, "--list"], capture_output=True, text=True)
        self.assertEqual(r.stdout.split(), NAMES)

    def test_faces_hold_the_texts_and_are_reproducible(self):
        with tempfile.TemporaryDirectory() as d:
            sources = [self.write(d, "a.cpp", 'const char *s = "开始 Zelvora…";'),
                       self.write(d, "index.html", "<p>游戏已结束 é</p>"),
                       self.write(d, "page.js", "status('正在下载');")]
            outs = []
            for run in ("one", "two"):
                out = os.path.join(d, run)
                r = self.run_tool(out, sources)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(sorted(os.listdir(out)), sorted(NAMES))
                outs.append(out)
            for name in NAMES:
                with self.subTest(name):
                    with open(os.path.join(outs[0], name), "rb") as f:
                        data = f.read()
                    with open(os.path.join(outs[1], name), "rb") as f:
                        self.assertEqual(data, f.read(), "not the same bytes")
                    self.assertEqual(data[:4], b"wOF2")
                    face = TTFont(os.path.join(outs[0], name))
                    cmap = face.getBestCmap()
                    wanted = "Zelvora…é" if name != "zelvora-cjk.woff2" else \
                        "开始Zelvora…游戏已结束é正在下载"
                    self.assertFalse([c for c in wanted if ord(c) not in cmap])
                    # Cut down: no Chinese beyond the texts' own.
                    self.assertNotIn(ord("龙"), cmap)

    def test_a_character_no_face_has(self):
        with tempfile.TemporaryDirectory() as d:
            source = self.write(d, "page.js", "say('游戏 \U0001F600');")
            r = self.run_tool(os.path.join(d, "out"), [source])
            self.assertEqual(r.returncode, 1)
            self.assertIn("U+1F600", r.stderr)


if __name__ == "__main__":
    unittest.main()
