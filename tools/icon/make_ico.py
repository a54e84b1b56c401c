#!/usr/bin/env python3
"""Packs PNG pictures into one ICO file, in the order given.

Each picture goes in as it is (Windows Vista and later read PNG entries),
and must be a square 8-bit RGBA PNG: the directory entry says 32 bits per
pixel, so a picture of another kind would be read wrongly.

usage: make_ico.py OUT.ico PNG...
"""
import os
import struct
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
RGBA = 6              # PNG colour type
ICO_TYPE_ICON = 1
HEADER_SIZE = 6
ENTRY_SIZE = 16
LARGEST = 256         # a side of 256 is written as 0 in the entry's byte


def png_size(data, name):
    if data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        sys.exit("make_ico: %s is not a PNG file" % name)
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    if width != height or not 1 <= width <= LARGEST:
        sys.exit("make_ico: %s is %dx%d, not a square of at most %d" % (name, width, height, LARGEST))
    if depth != 8 or colour != RGBA:
        sys.exit("make_ico: %s is not 8-bit RGBA (depth %d, colour type %d)" % (name, depth, colour))
    return width


def ico(pictures):
    header = struct.pack("<HHH", 0, ICO_TYPE_ICON, len(pictures))
    offset = HEADER_SIZE + ENTRY_SIZE * len(pictures)
    entries, blobs = [], []
    for side, data in pictures:
        byte = side % LARGEST
        entries.append(struct.pack("<BBBBHHII", byte, byte, 0, 0, 1, 32, len(data), offset))
        blobs.append(data)
        offset += len(data)
    return header + b"".join(entries) + b"".join(blobs)


def main(argv):
    if len(argv) < 3:
        sys.exit("usage: make_ico.py OUT.ico PNG...")
    out, names = argv[1], argv[2:]
    pictures = []
    for name in names:
        with open(name, "rb") as f:
            data = f.read()
        pictures.append((png_size(data, name), data))
    tmp = out + ".part"
    with open(tmp, "wb") as f:
        f.write(ico(pictures))
    os.replace(tmp, out)


if __name__ == "__main__":
    main(sys.argv)
