"""Finds the face disc in photographs: the bounding box of the pixels of the
subject's skin colour. Reads a JSON list of file paths on standard input and
prints, for each, [width, height, left, top, right, bottom] (edges exclusive)
of the rows and columns that hold at least three such pixels,
or null when no skin pixel is found."""

import json
import sys

import numpy as np
from PIL import Image

SKIN = (238, 196, 152)
TOLERANCE = 20
# per channel: which 8-bit values lie within the tolerance of the skin colour
NEAR = [np.abs(np.arange(256) - c) <= TOLERANCE for c in SKIN]

out = []
for path in json.load(sys.stdin):
    img = np.asarray(Image.open(path).convert("RGB"))
    mask = NEAR[0][img[..., 0]] & NEAR[1][img[..., 1]] & NEAR[2][img[..., 2]]
    h, w = mask.shape
    # a few pixels at other edges can ring into the skin colour; the disc's
    # rows and columns hold many
    xs = np.nonzero(mask.sum(axis=0) >= 3)[0]
    ys = np.nonzero(mask.sum(axis=1) >= 3)[0]
    out.append([w, h, int(xs.min()), int(ys.min()), int(xs.max()) + 1, int(ys.max()) + 1] if len(xs) and len(ys) else None)
json.dump(out, sys.stdout)
