#!/usr/bin/python3
"""Serves the browser build as a host should: each file compressed as the browser accepts
(the .br or .gz the build wrote beside it), names with a content hash kept by browsers for
a year, the page, its service worker and the favicon asked for again each time.
Usage: serve.py FOLDER PORT
"""
import http.server
import pathlib
import re
import sys

TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
         '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json',
         '.png': 'image/png', '.ico': 'image/x-icon'}
HASHED = re.compile(r'\.[0-9a-f]{10}\.[a-z]+$')


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):  # quiet: the browser asks for a dozen files at each start
        pass

    root = pathlib.Path('.')

    def do_GET(self, body=True):
        name = self.path.split('?', 1)[0].lstrip('/') or 'index.html'
        path = (self.root / name).resolve()
        if self.root not in path.parents or not path.is_file():
            self.send_error(404)
            return
        accepted = [e.split(';')[0].strip() for e in self.headers.get('Accept-Encoding', '').split(',')]
        encoding, sent = None, path
        for enc, suffix in (('br', '.br'), ('gzip', '.gz')):
            if enc in accepted and path.with_name(path.name + suffix).is_file():
                encoding, sent = enc, path.with_name(path.name + suffix)
                break
        data = sent.read_bytes()
        self.send_response(200)
        self.send_header('Content-Type', TYPES.get(path.suffix, 'application/octet-stream'))
        self.send_header('Content-Length', str(len(data)))
        self.send_header('Vary', 'Accept-Encoding')
        if encoding:
            self.send_header('Content-Encoding', encoding)
        immutable = HASHED.search(path.name)
        self.send_header('Cache-Control', 'public, max-age=31536000, immutable' if immutable else 'no-cache')
        self.end_headers()
        if body:
            self.wfile.write(data)

    def do_HEAD(self):
        self.do_GET(body=False)


if __name__ == '__main__':
    Handler.root = pathlib.Path(sys.argv[1]).resolve()
    port = int(sys.argv[2])
    http.server.ThreadingHTTPServer(('127.0.0.1', port), Handler).serve_forever()
