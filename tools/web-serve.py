#!/usr/bin/env python3
"""Serves the web build's folder to this machine alone.

Usage: python3 tools/web-serve.py DIR [PORT]

Binds to 127.0.0.1 on PORT (8000 when not given; 0 takes any free port).
The first line on standard output is the address it serves, for example
http://127.0.0.1:8000/, written as soon as the socket is listening, so that
a caller may start it on port 0 and read where to go. WebAssembly is served
as application/wasm (the browser compiles it while it streams in only with
that type) and scripts as text/javascript. Requests are logged on standard
error. It runs until it is stopped (Ctrl+C or a signal).
"""

import functools
import http.server
import os
import signal
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".mjs": "text/javascript",
        ".html": "text/html; charset=utf-8",
        ".png": "image/png",
    }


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
