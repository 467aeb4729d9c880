#!/usr/bin/python3
"""Lays out the browser build in its output folder, ready to serve.

Every file a version needs gets its content's hash in its name, so a server may let
browsers keep it forever; only index.html, sw.js and favicon.ico keep their names and are
asked for again. The page (web/shell.html) is given the names, the manifest and the icons;
the service worker (web/sw.js) the list of files it keeps for starting with no network.
Each file that compresses is written beside itself as .br and .gz for the server to send.
Usage: publish.py LINK_DIR ICON_DIR WEB_DIR OUT_DIR
"""
import gzip
import hashlib
import json
import pathlib

import shutil
import struct
import subprocess
import sys



def hashed_name(name, data):
    stem, dot, ext = name.partition('.')
    return f'{stem}.{hashlib.sha256(data).hexdigest()[:10]}.{ext}'


def favicon(pngs):
    """An .ico holding PNG images (every browser reads those), smallest first."""
    head = struct.pack('<HHH', 0, 1, len(pngs))
    offset = len(head) + 16 * len(pngs)
    entries, bodies = b'', b''
    for size, data in pngs:
        entries += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        bodies += data
    return head + entries + bodies


def main(link_dir, icon_dir, web_dir, out_dir):
    link_dir, icon_dir, web_dir, out = map(pathlib.Path, (link_dir, icon_dir, web_dir, out_dir))
    out.mkdir(parents=True, exist_ok=True)
    written = {}  # served name -> bytes

    def put(name, data, hashed=True):
        served = hashed_name(name, data) if hashed else name
        written[served] = data
        return served

    names = {}
    for name in ('legion.wasm', 'legion.data', 'legion.js'):
        names[name] = put(name, (link_dir / name).read_bytes())
    icons = {}
    for png in sorted(icon_dir.glob('icon-*.png')):
        icons[int(png.stem.split('-')[1])] = put(png.name, png.read_bytes())
    put('favicon.ico', favicon([(s, (icon_dir / f'icon-{s}.png').read_bytes()) for s in (16, 32, 48)]),
        hashed=False)

    manifest = json.loads((web_dir / 'manifest.json').read_text())
    manifest['icons'] = [{'src': icons[s], 'sizes': f'{s}x{s}', 'type': 'image/png', 'purpose': 'any'}
                         for s in (192, 512)]
    manifest_name = put('manifest.webmanifest', json.dumps(manifest, indent=1).encode())

    head = '\n'.join([
        f'<link rel="manifest" href="{manifest_name}">',
        f'<link rel="icon" type="image/png" sizes="32x32" href="{icons[32]}">',
        f'<link rel="icon" type="image/png" sizes="192x192" href="{icons[192]}">',
        f'<link rel="apple-touch-icon" sizes="180x180" href="{icons[180]}">',
        f'<link rel="preload" href="{names["legion.wasm"]}" as="fetch" type="application/wasm" crossorigin>',
        f'<link rel="preload" href="{names["legion.data"]}" as="fetch" crossorigin>',
    ])
    script = (f'<script>var legionFiles = {json.dumps(names)};</script>\n'
              f'<script async src="{names["legion.js"]}"></script>')
    page = (web_dir / 'shell.html').read_text()
    for mark, text in (('{{{ HEAD }}}', head), ('{{{ SCRIPT }}}', script)):
        if mark not in page:
            sys.exit(f'publish: web/shell.html has no {mark}')
        page = page.replace(mark, text)
    put('index.html', page.encode(), hashed=False)
    # The worker keeps the page under a hashed name too: what it keeps is this version's page
    # even when the server has moved on to the next one while it was installing.
    kept_page = put('page.html', page.encode())

    # The worker keeps one version: the page and every file it names. Its own text changes
    # with any of them, which is what makes the browser install the next version.
    kept = sorted(n for n in written if n != 'index.html')
    version = hashlib.sha256(''.join(kept).encode()).hexdigest()[:10]
    worker = (web_dir / 'sw.js').read_text()
    for mark, text in (('{{{ VERSION }}}', version), ('{{{ FILES }}}', json.dumps(kept)),
                       ('{{{ PAGE }}}', kept_page)):
        if mark not in worker:
            sys.exit(f'publish: web/sw.js has no {mark}')
        worker = worker.replace(mark, text)
    put('sw.js', worker.encode(), hashed=False)

    # What an earlier build left is removed: the folder holds one version and nothing else.
    for old in out.iterdir():
        base = old.name[:-3] if old.name.endswith(('.br', '.gz')) else old.name
        if old.is_file() and base not in written:
            old.unlink()
    for name, data in written.items():
        path = out / name
        if not path.exists() or path.read_bytes() != data:
            path.write_bytes(data)
            for suffix in ('.br', '.gz'):
                (out / (name + suffix)).unlink(missing_ok=True)
        if name.endswith(('.png', '.ico')):  # PNG pictures: already compressed
            for suffix in ('.br', '.gz'):
                (out / (name + suffix)).unlink(missing_ok=True)
            continue
        if not (out / (name + '.gz')).exists():
            (out / (name + '.gz')).write_bytes(gzip.compress(data, 9, mtime=0))
        if not (out / (name + '.br')).exists():
            subprocess.run(['brotli', '-q', '11', '-f', '-o', str(out / (name + '.br')), str(path)], check=True)


if __name__ == '__main__':
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
