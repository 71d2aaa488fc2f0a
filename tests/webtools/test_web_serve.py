#!/usr/bin/env python3
"""tools/web-serve.py on a small folder: each file's type, the page's
Content-Security-Policy on every answer, the compressed copies chosen by
what the request accepts, and 304 for a copy the browser already holds."""
import email.utils
import http.client
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "web-serve.py")
CSP = ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
       "img-src 'self' data:; font-src 'self'; connect-src 'self'; worker-src 'self'; "
       "manifest-src 'self'; object-src 'none'; base-uri 'none'")

FILES = {
    "index.html": b"<!doctype html>",
    "page.css": b"body{}",
    "page.js": b"plain script",
    "page.js.br": b"brotli script",
    "page.js.gz": b"gzip script",
    "zelvora.wasm": b"\0asm",
    "zelvora.wasm.gz": b"gzip wasm",
    "fonts/zelvora-cjk.woff2": b"wOF2",
    "manifest.webmanifest": b"{}",
    "icon-192.png": b"\x89PNG",
}


class WebServe(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        for name, data in FILES.items():
            path = os.path.join(cls.dir.name, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        cls.server = subprocess.Popen([sys.executable, TOOL, cls.dir.name, "0"],
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                      text=True)
        address = cls.server.stdout.readline().strip()
        cls.port = int(address.rsplit(":", 1)[1].rstrip("/"))

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait()
        cls.server.stdout.close()
        cls.dir.cleanup()

    def get(self, path, **headers):
        c = http.client.HTTPConnection("127.0.0.1", self.port)
        c.request("GET", path, headers=headers)
        r = c.getresponse()
        body = r.read()
        c.close()
        return r, body

    def test_types(self):
        for path, kind in [("/index.html", "text/html; charset=utf-8"),
                           ("/page.css", "text/css; charset=utf-8"),
                           ("/page.js", "text/javascript"),
                           ("/zelvora.wasm", "application/wasm"),
                           ("/fonts/zelvora-cjk.woff2", "font/woff2"),
                           ("/manifest.webmanifest", "application/manifest+json"),
                           ("/icon-192.png", "image/png")]:
            with self.subTest(path):
                r, _ = self.get(path)
                self.assertEqual(r.status, 200)
                self.assertEqual(r.getheader("Content-Type"), kind)

    def test_the_policy_on_every_answer(self):
        r, _ = self.get("/page.js")
        since = r.getheader("Last-Modified")
        for what, path, headers, status in [
                ("a file", "/page.css", {}, 200),
                ("the folder's page", "/", {}, 200),
                ("a compressed copy", "/page.js", {"Accept-Encoding": "br"}, 200),
                ("unchanged", "/page.js", {"If-Modified-Since": since}, 304),
                ("unchanged, compressed", "/page.js",
                 {"Accept-Encoding": "gzip", "If-Modified-Since": since}, 304),
                ("no such file", "/nothing.js", {}, 404)]:
            with self.subTest(what):
                r, _ = self.get(path, **headers)
                self.assertEqual(r.status, status)
                self.assertEqual(r.getheader("Content-Security-Policy"), CSP)

    def test_compressed_copies(self):
        for what, path, accepted, body, encoding in [
                ("Brotli first", "/page.js", "gzip, deflate, br", b"brotli script", "br"),
                ("gzip when Brotli is refused", "/page.js", "br;q=0, gzip", b"gzip script", "gzip"),
                ("gzip alone", "/page.js", "gzip", b"gzip script", "gzip"),
                ("nothing accepted", "/page.js", "", b"plain script", None),
                ("the one copy there is", "/zelvora.wasm", "br, gzip", b"gzip wasm", "gzip"),
                ("no copy", "/page.css", "br, gzip", b"body{}", None)]:
            with self.subTest(what):
                r, got = self.get(path, **{"Accept-Encoding": accepted})
                self.assertEqual(got, body)
                self.assertEqual(r.getheader("Content-Encoding"), encoding)
                if encoding:
                    self.assertEqual(r.getheader("Vary"), "Accept-Encoding")
                    plain, _ = self.get(path)
                    self.assertEqual(r.getheader("Content-Type"), plain.getheader("Content-Type"))

    def test_not_modified(self):
        for accepted in ("", "br"):
            with self.subTest(accepted=accepted):
                r, _ = self.get("/page.js", **{"Accept-Encoding": accepted})
                since = r.getheader("Last-Modified")
                self.assertTrue(since)
                r, body = self.get("/page.js", **{"Accept-Encoding": accepted,
                                                 "If-Modified-Since": since})
                self.assertEqual((r.status, body), (304, b""))
                older = email.utils.formatdate(
                    email.utils.parsedate_to_datetime(since).timestamp() - 3600, usegmt=True)
                r, body = self.get("/page.js", **{"Accept-Encoding": accepted,
                                                 "If-Modified-Since": older})
                self.assertEqual(r.status, 200)
                self.assertTrue(body)


if __name__ == "__main__":
    unittest.main()
