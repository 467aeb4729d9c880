#!/usr/bin/python3
"""Cuts the game's fonts down to the glyphs it can show, for the browser's packed data.

The game draws only its own texts: the ones in its sources and its data files. Every
printable ASCII character stays (numbers, names, any message), and so does every other
character those files hold.
Usage: fonts.py OUT_DIR SOURCE_DIR... -- FONT...
"""
import pathlib
import sys

import logging

from fontTools import subset


def characters(folders):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for folder in folders:
        for path in pathlib.Path(folder).rglob('*'):
            if path.suffix in ('.cpp', '.h', '.json') and path.is_file():
                chars.update(c for c in path.read_text(encoding='utf-8') if ord(c) > 0x7E)
    return ''.join(sorted(chars))


def main(argv):
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)  # tables it drops, by name
    split = argv.index('--')
    out, folders, fonts = pathlib.Path(argv[0]), argv[1:split], argv[split + 1:]
    text = characters(folders)
    out.mkdir(parents=True, exist_ok=True)
    options = subset.Options()
    options.hinting = False  # the atlas is rasterised by stb_truetype, which ignores hints
    options.desubroutinize = True
    for font_path in fonts:
        font = subset.load_font(font_path, options)
        cutter = subset.Subsetter(options)
        cutter.populate(text=text)
        cutter.subset(font)
        missing = [c for c in text if ord(c) not in font.getBestCmap()]
        if missing:
            sys.exit(f'fonts: {font_path} has no glyph for {"".join(missing)!r}')
        subset.save_font(font, str(out / pathlib.Path(font_path).name), options)


if __name__ == '__main__':
    main(sys.argv[1:])
