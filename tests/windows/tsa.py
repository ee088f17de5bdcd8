#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
"""A time-stamping server (RFC 3161) on a free local port, for the signing
check: each request posted to it is answered by `openssl ts -reply` with the
configuration given. It writes its URL to URL_FILE once it listens. Posted
to URL/silent, a request is read and never answered; to URL/once, each
request after the first fails.

usage: tsa.py OPENSSL_TS_CONFIG URL_FILE
"""
import collections
import http.server
import os
import subprocess
import sys
import tempfile
import threading

config, url_file = sys.argv[1:]
asked = collections.Counter()


class Stamp(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers["Content-Length"]))
        asked[self.path] += 1
        if self.path == "/silent":
            threading.Event().wait()
        if self.path == "/once" and asked[self.path] > 1:
            self.send_error(503)
            return
        with tempfile.NamedTemporaryFile() as file:
            file.write(query)
            file.flush()
            reply = subprocess.run(["openssl", "ts", "-reply", "-config", config, "-queryfile", file.name],
                                   capture_output=True)
        self.send_response(200 if reply.returncode == 0 else 500)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply.stdout)))
        self.end_headers()
        self.wfile.write(reply.stdout)

    def log_message(self, *args):
        pass


# The silent requests wait in threads of their own.
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Stamp)
with open(url_file + ".new", "w") as f:
    f.write(f"http://127.0.0.1:{server.server_address[1]}/\n")
os.rename(url_file + ".new", url_file)
server.serve_forever()
