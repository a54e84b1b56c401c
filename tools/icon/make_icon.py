#!/usr/bin/env python3
"""Draws the program's icon: a round portrait in a thin gold ring on a deep
maroon rounded square with a transparent surround.

The portrait is a drawn head-and-shoulders figure on a warm ground, standing in
for the product's photograph. Each size is reduced from one large master so
edges stay smooth.

usage: make_icon.py OUTDIR   (writes venrald-selvary-<N>.png for each size)
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

SIZES = (16, 24, 32, 48, 64, 128, 256)
MASTER = 1024
MAROON = (0x7A, 0x25, 0x33, 255)
GOLD = (0xD9, 0xB2, 0x5C, 255)
GOLD_DARK = (0xA8, 0x82, 0x36, 255)
GROUND_TOP = (0xF3, 0xDF, 0xC0)
GROUND_BOTTOM = (0xC9, 0x8F, 0x5E)
FIGURE = (0x3B, 0x2A, 0x24, 255)
ROBE = (0xE8, 0xE2, 0xD6, 255)

# Proportions of the master, as fractions of its side.
INSET = 0.04          # transparent surround
CORNER = 0.20         # corner radius of the square
RING_OUTER = 0.39     # radius of the gold ring's outer edge
RING_WIDTH = 0.025


def portrait(d):
    """The figure inside the circle, drawn on a square of side d."""
    img = Image.new("RGBA", (d, d))
    px = img.load()
    for y in range(d):
        t = y / (d - 1)
        c = tuple(round(a + (b - a) * t) for a, b in zip(GROUND_TOP, GROUND_BOTTOM))
        for x in range(d):
            px[x, y] = c + (255,)
    draw = ImageDraw.Draw(img)
    cx = d / 2
    # shoulders in a pale robe, head and hair/beard in a dark tone
    draw.ellipse((cx - 0.46 * d, 0.66 * d, cx + 0.46 * d, 1.30 * d), fill=ROBE)
    draw.ellipse((cx - 0.17 * d, 0.50 * d, cx + 0.17 * d, 0.80 * d), fill=FIGURE)  # beard
    draw.ellipse((cx - 0.16 * d, 0.20 * d, cx + 0.16 * d, 0.62 * d), fill=(0xB9, 0x80, 0x5A, 255))  # face
    draw.chord((cx - 0.17 * d, 0.17 * d, cx + 0.17 * d, 0.50 * d), 180, 360, fill=FIGURE)  # hair
    draw.ellipse((cx - 0.10 * d, 0.52 * d, cx + 0.10 * d, 0.66 * d), fill=FIGURE)  # moustache line
    return img.filter(ImageFilter.GaussianBlur(d / 400))


def master():
    n = MASTER
    img = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    a, b = INSET * n, (1 - INSET) * n
    draw.rounded_rectangle((a, a, b, b), radius=CORNER * n, fill=MAROON)

    c = n / 2
    r_out = RING_OUTER * n
    r_in = r_out - RING_WIDTH * n
    draw.ellipse((c - r_out, c - r_out, c + r_out, c + r_out), fill=GOLD)
    draw.ellipse((c - r_out + 3, c - r_out + 3, c + r_out - 3, c + r_out - 3), outline=GOLD_DARK, width=4)

    side = int(2 * r_in)
    face = portrait(side)
    mask = Image.new("L", (side, side), 0)
    ImageDraw.Draw(mask).ellipse((0, 0, side - 1, side - 1), fill=255)
    img.paste(face, (int(c - r_in), int(c - r_in)), mask)
    return img


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: make_icon.py OUTDIR")
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    big = master()
    for s in SIZES:
        big.resize((s, s), Image.LANCZOS).save(os.path.join(out, "venrald-selvary-%d.png" % s), optimize=True)


if __name__ == "__main__":
    main(sys.argv)
