#!/usr/bin/env python3
"""Serves the web build's folder to this machine alone.

Usage: python3 tools/web-serve.py DIR [PORT]

Binds to 127.0.0.1 on PORT (8000 when not given; 0 takes any free port).
The first line on standard output is the address it serves, for example
http://127.0.0.1:8000/, written as soon as the socket is listening, so that
a caller may start it on port 0 and read where to go. WebAssembly is served
as application/wasm (the browser compiles it while it streams in only with
that type), scripts as text/javascript, stylesheets as text/css and the
page's fonts as font/woff2. Every answer carries the page's
Content-Security-Policy (CSP below), so that a page that needs more than
it allows fails here as it would on a host that sends it. Where the build
wrote a compressed copy beside a file (NAME.br, NAME.gz) and the browser
accepts that encoding, the copy is served as the file, with its
Content-Encoding, as a host set up for it does. A request that names the
time of the copy it holds (If-Modified-Since) gets 304 Not Modified when
the file has not changed since, compressed or not. Requests are logged on
standard error. It runs until it is stopped (Ctrl+C or a signal).
"""

import datetime
import email.utils
import functools
import http.server
import os
import signal
import sys

# Compressed copies, the best first.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))

# What the page may load and run: its own files alone, WebAssembly compiled
# from them, no inline script or style (docs/web.md gives hosts the same).
CSP = ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
       "img-src 'self' data:; font-src 'self'; connect-src 'self'; worker-src 'self'; "
       "manifest-src 'self'; object-src 'none'; base-uri 'none'")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".mjs": "text/javascript",
        ".html": "text/html; charset=utf-8",
        ".css": "text/css; charset=utf-8",
        ".woff2": "font/woff2",
        ".png": "image/png",
        ".webmanifest": "application/manifest+json",
    }

    def end_headers(self):
        self.send_header("Content-Security-Policy", CSP)
        super().end_headers()

    def accepted(self):
        """The encodings the request accepts (q=0 refuses one)."""
        out = set()
        for part in self.headers.get("Accept-Encoding", "").split(","):
            name, _, params = part.strip().partition(";")
            if params.strip().replace(" ", "") in ("q=0", "q=0.0", "q=0.00", "q=0.000"):
                continue
            out.add(name.strip().lower())
        return out

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isfile(path):
            accepted = self.accepted()
            for encoding, suffix in ENCODINGS:
                if encoding in accepted and os.path.isfile(path + suffix):
                    return self.send_compressed(path, path + suffix, encoding)
        return super().send_head()

    def unchanged_since_asked(self, mtime):
        """Whether the request's If-Modified-Since is not older than mtime."""
        asked = self.headers.get("If-Modified-Since")
        if not asked or "If-None-Match" in self.headers:
            return False
        try:
            since = email.utils.parsedate_to_datetime(asked)
        except (TypeError, ValueError, IndexError, OverflowError):
            return False
        if since.tzinfo is None:
            since = since.replace(tzinfo=datetime.timezone.utc)
        return int(mtime) <= since.timestamp()

    def send_compressed(self, path, packed, encoding):
        f = open(packed, "rb")
        try:
            stat = os.fstat(f.fileno())
            if self.unchanged_since_asked(stat.st_mtime):
                f.close()
                self.send_response(304)
                self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                return None
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", encoding)
            self.send_header("Content-Length", str(stat.st_size))
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
            self.end_headers()
            return f
        except BaseException:
            f.close()
            raise


def main(argv):
    if len(argv) not in (2, 3) or argv[1] in ("-h", "--help"):
        sys.stderr.write(__doc__)
        return 2
    folder = argv[1]
    if not os.path.isdir(folder):
        sys.stderr.write(f"web-serve: no such folder: {folder}\n")
        return 2
    try:
        port = int(argv[2]) if len(argv) == 3 else 8000
    except ValueError:
        sys.stderr.write(f"web-serve: not a port number: {argv[2]}\n")
        return 2
    handler = functools.partial(Handler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as error:
        sys.stderr.write(f"web-serve: cannot listen on port {port}: {error}\n")
        return 1
    # A signal ends it as Ctrl+C does: the socket closed, exit code 0.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    host, chosen = server.server_address[:2]
    print(f"http://{host}:{chosen}/", flush=True)
    try:
        server.serve_forever()
    except (KeyboardInterrupt, SystemExit):
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
