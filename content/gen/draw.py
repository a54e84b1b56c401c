"""Draws the sample pack's photographs and the listen-code logo.

Reads one JSON job from standard input:
  {"photos": [{"file", "stage", "width", "height", "cx", "cy", "fr", "seed"}...],
   "logo": path or null}
and writes each photograph (first into the folder "stage", on the same file
system) as a progressive JPEG of exactly width x height
pixels, with a face-like disc filling its focus square, and the logo as a
160 x 160 baseline JPEG. The same job always gives the same bytes.
"""

import json
import math
import os
import sys
from multiprocessing import Pool

import numpy as np
from PIL import Image

# The subject's skin; no scenery colour comes near it, so a test can find the
# disc by colour and compare it with the focus square.
SKIN = (238, 196, 152)
ROBE = (150, 44, 40)
FEATURES = (70, 44, 36)

# Scenery moods: sky top, sky at the horizon, far hills, near hills.
MOODS = [
    ((62, 104, 168), (168, 206, 232), (92, 128, 150), (48, 96, 72)),
    ((38, 44, 92), (196, 132, 168), (84, 70, 120), (40, 52, 78)),
    ((84, 150, 196), (206, 232, 238), (110, 158, 132), (58, 110, 60)),
    ((28, 62, 88), (120, 178, 176), (60, 106, 116), (30, 70, 66)),
    ((98, 92, 160), (226, 186, 200), (120, 110, 160), (70, 70, 110)),
    ((46, 86, 124), (150, 196, 214), (82, 120, 112), (56, 84, 52)),
]


def lerp(a, b, t):
    return a + (b - a) * t


def scenery(w, h, rng):
    """Sky gradient over two bands of soft hills; float RGB array of h x w x 3."""
    sky_top, sky_low, far, near = (np.array(c, dtype=np.float32) for c in MOODS[rng.integers(len(MOODS))])
    ys = np.linspace(0.0, 1.0, h, dtype=np.float32)[:, None]
    horizon = rng.uniform(0.5, 0.72)
    t = np.clip(ys / horizon, 0, 1)[..., None]
    img = np.broadcast_to(lerp(sky_top, sky_low, t), (h, w, 3)).copy()

    xs = np.linspace(0.0, 1.0, w, dtype=np.float32)
    for colour, base, amp in ((far, horizon - 0.04, 0.06), (near, horizon + 0.12, 0.05)):
        ridge = base + amp * (
            np.sin(xs * rng.uniform(4, 9) + rng.uniform(0, 6.3)) * 0.6
            + np.sin(xs * rng.uniform(11, 19) + rng.uniform(0, 6.3)) * 0.4
        )
        edge = (ridge * h)[None, :]
        rows = np.arange(h, dtype=np.float32)[:, None]
        cover = np.clip(rows - edge + 0.5, 0, 1)[..., None]
        # hills darken a little towards the bottom
        shade = 1 - 0.25 * np.clip((rows - edge) / h, 0, 1)[..., None]
        img = img * (1 - cover) + colour * shade * cover
    return img


def disc_alpha(xs, ys, cx, cy, r):
    """Anti-aliased coverage of the disc of radius r centred on (cx, cy)."""
    d = np.sqrt((xs - cx) ** 2 + (ys - cy) ** 2)
    return np.clip(r - d + 0.5, 0, 1)


def paint(img, alpha, colour):
    a = alpha[..., None]
    img *= 1 - a
    img += a * np.array(colour, dtype=np.float32)


def region(img, x0, x1, y0, y1, draw):
    """Runs `draw(area, xs, ys)` on a float copy of a part of an 8-bit image and writes it back."""
    h, w, _ = img.shape
    x0, x1, y0, y1 = max(0, x0), min(w, x1), max(0, y0), min(h, y1)
    if x0 >= x1 or y0 >= y1:
        return
    area = img[y0:y1, x0:x1].astype(np.float32)
    # pixel centres as a row and a column, which broadcast to the whole area
    xs = np.arange(x0, x1, dtype=np.float32)[None, :] + 0.5
    ys = np.arange(y0, y1, dtype=np.float32)[:, None] + 0.5
    draw(area, xs, ys)
    img[y0:y1, x0:x1] = np.clip(area + 0.5, 0, 255).astype(np.uint8)


def subject(img, cx, cy, side):
    """A face-like disc of diameter `side` centred on (cx, cy), with shoulders below it."""
    r = side / 2

    def shoulders(area, xs, ys):
        # rounded shoulders, then a robe widening down to the lower edge
        top = cy + 1.55 * r
        half = 2.0 * r + 0.25 * np.clip(ys - top, 0, 4 * r)
        e = ((xs - cx) / half) ** 2 + ((np.minimum(ys, top) - top) / (1.4 * r)) ** 2
        paint(area, np.clip((1 - e) * r * 0.8, 0, 1), ROBE)

    def face(area, xs, ys):
        paint(area, disc_alpha(xs, ys, cx, cy, r), SKIN)
        # eyes and a smile, kept well inside the disc so its outline stays round
        for ex in (-0.33, 0.33):
            paint(area, disc_alpha(xs, ys, cx + ex * r, cy - 0.15 * r, 0.09 * r), FEATURES)
        d = np.sqrt((xs - cx) ** 2 + (ys - (cy + 0.05 * r)) ** 2)
        smile = np.clip(0.035 * r + 0.5 - np.abs(d - 0.45 * r), 0, 1) * (ys > cy + 0.25 * r)
        paint(area, smile, FEATURES)

    # the shoulders come first so the face covers their top
    region(img, int(cx - 3.1 * r), int(cx + 3.1 * r) + 2, int(cy + 0.1 * r), img.shape[0], shoulders)
    region(img, int(cx - r) - 1, int(cx + r) + 2, int(cy - r) - 1, int(cy + r) + 2, face)


def backdrop(w, h, rng):
    """The scenery is smooth, so it is drawn at a quarter of the size and enlarged."""
    small = scenery(max(2, w // 4), max(2, h // 4), rng)
    small = Image.fromarray(np.clip(small + 0.5, 0, 255).astype(np.uint8), "RGB")
    return np.array(small.resize((w, h), Image.BILINEAR))


def photo(job):
    w, h = job["width"], job["height"]
    rng = np.random.default_rng(job["seed"])
    img = backdrop(w, h, rng)
    side = math.sqrt(job["fr"] * w * h)
    subject(img, job["cx"] * w, job["cy"] * h, side)
    # written aside and renamed, so a reader of the tree never sees half a file
    tmp = os.path.join(job["stage"], os.path.basename(job["file"]))
    Image.fromarray(img, "RGB").save(tmp, "JPEG", quality=86, progressive=True, optimize=True)
    os.replace(tmp, job["file"])
    return job["file"]


def logo(path):
    size = 160
    ys = np.linspace(0, 1, size, dtype=np.float32)[:, None, None]
    sky = lerp(np.array((70, 40, 96), np.float32), np.array((150, 70, 90), np.float32), ys)
    img = np.clip(np.broadcast_to(sky, (size, size, 3)) + 0.5, 0, 255).astype(np.uint8)
    subject(img, size / 2, size * 0.42, size * 0.42)
    tmp = f"{path}.{os.getpid()}.tmp"
    Image.fromarray(img, "RGB").save(tmp, "JPEG", quality=80, progressive=False, optimize=True)
    os.replace(tmp, path)

def main():
    job = json.load(sys.stdin)
    if job.get("logo"):
        logo(job["logo"])
    photos = job.get("photos", [])
    if photos:
        with Pool(os.cpu_count() or 2) as pool:
            for _ in pool.imap_unordered(photo, photos, chunksize=4):
                pass


if __name__ == "__main__":
    main()
