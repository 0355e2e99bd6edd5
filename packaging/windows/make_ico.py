#!/usr/bin/env python3
"""Packs square PNG images into a Windows icon file (.ico), each image stored as PNG, as Windows reads them
from Vista on.

usage: make_ico.py OUTPUT_ICO PNG...

Each PNG's side (at most 256 pixels) is read from its header; the images go in the order given. The same
PNGs give the same bytes.
"""
import struct
import sys


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__.split('\n\n')[1])
    images = []
    for path in sys.argv[2:]:
        with open(path, 'rb') as source:
            data = source.read()
        if data[:8] != b'\x89PNG\r\n\x1a\n' or data[12:16] != b'IHDR':
            sys.exit(f'make_ico.py: {path} is not a PNG')
        width, height = struct.unpack('>II', data[16:24])
        if width != height or not 1 <= width <= 256:
            sys.exit(f'make_ico.py: {path} is {width}x{height}, not a square of at most 256 pixels')
        images.append((width, data))
    header = struct.pack('<HHH', 0, 1, len(images))  # reserved, type 1 (icon), count
    offset = len(header) + 16 * len(images)
    entries, bodies = b'', b''
    for side, data in images:
        # width and height (0 for 256), no palette, reserved, one plane, 32 bits a pixel, size, offset
        entries += struct.pack('<BBBBHHII', side % 256, side % 256, 0, 0, 1, 32, len(data), offset)
        bodies += data
        offset += len(data)
    with open(sys.argv[1], 'wb') as out:
        out.write(header + entries + bodies)


if __name__ == '__main__':
    main()
