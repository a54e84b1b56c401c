"""The preview tool, selvary-render: the page drawn by WebKitGTK through the
program's own content server and page host."""

import contextlib
import datetime
import json
import math
import os
import subprocess
import tempfile
import unittest

from PIL import Image, ImageChops

import session as S

BUILD = os.environ.get("SELVARY_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
RENDER = os.path.abspath(os.path.join(BUILD, "selvary-render"))
# Tall enough for the page's density cap (screens taller than 5482 pixels), so
# the listen code's modules are at least two pixels wide.
TALL = (5000, 5600)
# Common landscape and portrait screens, and a week that shows every card style.
SCREENS = ["1366x768", "1920x1080", "2560x1440", "3840x2160", "1080x1920", "1440x2560"]
WEEK_START = "2026-12-14"
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

# The card style of a date is fixed by its weekday: the rotation 9, 0, 1, 2,
# 3, 4, 7 stood at style 9 on Monday 2026-11-30.
STYLE_BY_WEEKDAY = [9, 0, 1, 2, 3, 4, 7]  # Monday first
# The card's ground at a point inside its right edge (card units, 1620 wide,
# 1578 high): the right margin of every style, clear of text and ornaments.
PROBE = (1607, 710)
CARD_H = 1578
# A 13.3-inch 1920 x 1080 screen, in millimetres.
LAPTOP_MM = (294.4, 165.6)
# How far a change spreads in a JPEG: its 8 x 8 blocks, twice that for colour.
JPEG_BLOCK = 16


def round_half_up(v):
    return math.floor(v + 0.5)


def mix(a, b, t):
    return tuple(round_half_up(x + (y - x) * t) for x, y in zip(a, b))


def rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def card_box(w, h):
    """Where the card lies in a w × h wallpaper, from the page's paper
    measures: an A5 page (210 × 148 mm) whose trim is 0.592 of the screen
    high with its top at 0.174, a 16 mm binding, margins of 0.055 of the
    height and 0.024 of the width, and the card 0.6 of the trim wide less a
    side margin, against the right margin, 2 mm short of the content."""
    trim = round_half_up(h * 0.592)
    k = trim / 148  # pixels per millimetre
    px, py = round_half_up((w - round_half_up(210 * k)) / 2), round_half_up(h * 0.174)
    m, side = 0.055 * 148, 0.024 * 210
    top = 16 + m / 2
    card_w = 0.6 * 210 - side
    return px + (210 - side - card_w) * k, py + top * k, card_w * k, (148 - top - m - 2) * k


# What each style's ground must look like at PROBE: an exact colour (±6 for
# the JPEG) where the style fixes it, else a band for the theme-tinted grounds.
GROUND = {
    9: lambda c: max(abs(a - b) for a, b in zip(c, rgb("#f6f1e7"))) <= 6,           # warm paper
    0: lambda c: max(abs(a - b) for a, b in zip(c, mix(rgb("#f7efe1"), rgb("#efe2c9"), PROBE[1] / CARD_H))) <= 6,
    1: lambda c: max(c) < 110,                                                        # night, tinted
    2: lambda c: max(c) < 45,                                                         # starry sky
    3: lambda c: max(abs(a - b) for a, b in zip(c, rgb("#fbfaf7"))) <= 6,           # white paper
    4: lambda c: min(c) > 175,                                                        # pale tinted ground
    7: lambda c: max(abs(a - b) for a, b in zip(c, mix(rgb("#0f4a4a"), rgb("#052222"), PROBE[1] / CARD_H))) <= 6,
}


def style_of(date):
    return STYLE_BY_WEEKDAY[datetime.date.fromisoformat(date).weekday()]


def card_ground(path):
    """The colour at PROBE on the card of a rendered wallpaper (a 3 × 3 mean)."""
    with Image.open(path) as im:
        x, y, w, h = card_box(*im.size)
        cx, cy = int(x + PROBE[0] / 1620 * w), int(y + PROBE[1] / CARD_H * h)
        rgb_im = im.convert("RGB")
        pixels = [rgb_im.getpixel((cx + dx, cy + dy)) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
    return tuple(round(sum(p[i] for p in pixels) / 9) for i in range(3))


@contextlib.contextmanager
def rgba_file(path):
    """A picture's pixels as raw RGBA bytes in a temporary file, for the
    readers in Node: yields the file's name, the width and the height."""
    with Image.open(path) as im:
        w, h = im.size
        raw = im.convert("RGBA").tobytes()
    with tempfile.NamedTemporaryFile(suffix=".rgba") as f:
        f.write(raw)
        f.flush()
        yield f.name, w, h


def decode_qr(path):
    """The text of the QR code in a picture, read by jsQR (npm). zbar is not
    used here: it gives up on some codes whose middle carries the portrait,
    which jsQR and phone scanners read thanks to the high error correction."""
    with rgba_file(path) as (name, w, h):
        script = ("const jsQR = require('jsqr'), fs = require('fs');"
                  "const r = jsQR(new Uint8ClampedArray(fs.readFileSync(process.argv[1])), %d, %d);"
                  "process.stdout.write(r ? r.data : '');") % (w, h)
        r = subprocess.run(["node", "-e", script, name], capture_output=True, text=True,
                           cwd=ROOT)
    assert r.returncode == 0, r.stderr
    return r.stdout


def read_screen_code(path):
    """What the page tests' screen-code reader finds in a picture's pixels:
    the decoded text, module count and size, grid origin and the share of
    module pixels that disagree with the code; None when there is no code."""
    with rgba_file(path) as (name, w, h):
        r = subprocess.run(["node", os.path.join(ROOT, "tests/web/listen/screen-read-cli.mjs"), name, str(w), str(h)],
                           capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    return json.loads(r.stdout)


def hand_held_reads(path, link, pitch, distances):
    """How many of a phone's frames read `link` from a picture's listen code,
    held at each of `distances` (mm) from a screen of `pitch` mm pixels
    (tests/web/listen/phone-read-cli.mjs): {distance: frames}."""
    with rgba_file(path) as (name, w, h):
        r = subprocess.run(["node", os.path.join(ROOT, "tests/web/listen/phone-read-cli.mjs"), name, str(w), str(h),
                            str(pitch), link] + [str(d) for d in distances], capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    return {int(d): n for d, n in json.loads(r.stdout)["reads"].items()}


def phone_reads(path, link):
    """How many of a simulated phone's frames of a picture's listen code read
    as `link` (tests/web/listen/phone-photo.mjs): a phone about 35 cm from a
    27-inch monitor, framing a square twice the card's code tile."""
    with Image.open(path) as im:
        w, h = im.size
    tile = 248 * card_box(w, h)[2] / 1620
    with rgba_file(path) as (name, w, h):
        r = subprocess.run(["node", os.path.join(ROOT, "tests/web/listen/phone-photo-cli.mjs"), name, str(w), str(h),
                            str(round(2 * tile)), link], capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    return json.loads(r.stdout)


class Render(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.access(RENDER, os.X_OK):
            S.missing("no preview tool at " + RENDER)
        cls.s = S.Session(1920, 1080)
        cls.out = tempfile.mkdtemp(prefix="selvary-render-", dir=cls.s.root)

    @classmethod
    def tearDownClass(cls):
        cls.s.close()

    def render(self, *args, timeout=600):
        return self.s.run([RENDER, *args], timeout=timeout)

    def test_a_week_covers_every_card_style(self):
        # The card style turns daily through seven styles.
        r = self.render("--date", "2026-12-16", "--days", "7", "--size", "1280x720", "-o", self.out, "--timings")
        self.assertEqual(r.returncode, 0, r.stderr)
        report = json.loads(r.stdout)
        self.assertEqual([x["date"] for x in report],
                         ["2026-12-%d" % d for d in range(16, 23)])
        self.assertEqual(sorted(style_of(x["date"]) for x in report), sorted(STYLE_BY_WEEKDAY))
        for x in report:
            with Image.open(x["file"]) as im:
                self.assertEqual((im.format, im.size), ("JPEG", (1280, 720)))
            self.assertEqual(os.path.getsize(x["file"]), x["bytes"])
            self.assertRegex(x["link"], r"^https://")
            self.assertGreater(x["steps"].get("total", 0), 0)  # the page's own step timings
            # The card drawn is the day's style, seen in the picture.
            ground = card_ground(x["file"])
            self.assertTrue(GROUND[style_of(x["date"])](ground), (x["date"], style_of(x["date"]), ground))

    def test_listen_code_decodes_to_the_days_link(self):
        path = os.path.join(self.out, "tall.jpg")
        r = self.render("--date", "2026-12-19", "--size", "%dx%d" % TALL, "-o", path, "--timings")
        self.assertEqual(r.returncode, 0, r.stderr)
        link = json.loads(r.stdout)[0]["link"]
        with Image.open(path) as im:
            self.assertEqual(im.size, TALL)
        self.assertEqual(decode_qr(path), link)

    def test_listen_code_is_sharp_and_reads_on_common_screens(self):
        args = ["--date", WEEK_START, "--days", "7", "-o", self.out, "--timings"]
        for size in SCREENS:
            args += ["--size", size]
        r = self.render(*args, timeout=900)
        self.assertEqual(r.returncode, 0, r.stderr)
        report = json.loads(r.stdout)
        self.assertEqual(len(report), 7 * len(SCREENS))
        for x in report:
            with self.subTest(file=os.path.basename(x["file"])):
                found = read_screen_code(x["file"])
                self.assertIsNotNone(found, "no code found")
                self.assertEqual(found["data"], x["link"])
                # Every module pixel outside the portrait is on its own side of
                # mid-grey: whole pixels, on whole-pixel edges, not smeared.
                self.assertEqual(found["mismatch"], 0)
        # zbar is asked in the Chromium test only: in this engine it misses two
        # version-11 codes at 2 pixels a module whose middle alignment pattern
        # lies under the portrait (it reads them once that pattern is restored),
        # although their module grid matches the code pixel for pixel.

    # At 2560 × 1440 the card's module is 1.29 pixels for codes of 61 to 73
    # modules; rounded down to 1 pixel no frame of a phone photo read them.
    # This week's such days are drawn at 2 pixels in a tile grown within the
    # card's room, and every day must read in some frame.
    def test_listen_code_reads_in_a_phone_photo_at_2560x1440(self):
        out = tempfile.mkdtemp(prefix="phone-", dir=self.out)
        r = self.render("--date", WEEK_START, "--days", "7", "--size", "2560x1440", "-o", out, "--timings")
        self.assertEqual(r.returncode, 0, r.stderr)
        unread = []
        for x in json.loads(r.stdout):
            if phone_reads(x["file"], x["link"])["read"] == 0:
                unread.append(x["date"])
        self.assertEqual(unread, [])

    # A 13.3-inch 1920 × 1080 laptop: pixels of 0.153 mm, from which a phone
    # at hand's distance reads no code of one-pixel modules. Told the
    # screen's size, the page draws two-pixel modules where the card's room
    # up to the quote holds them, and nothing else changes.
    def test_fine_pixels_get_two_pixel_modules_where_the_card_has_room(self):
        pitch = LAPTOP_MM[0] / 1920
        pictures = {}
        for name, extra in (("today", []), ("laptop", ["--mm", "%gx%g" % LAPTOP_MM])):
            out = tempfile.mkdtemp(prefix=name + "-", dir=self.out)
            r = self.render("--date", WEEK_START, "--days", "7", "--size", "1920x1080", "-o", out, "--timings", *extra)
            self.assertEqual(r.returncode, 0, r.stderr)
            pictures[name] = json.loads(r.stdout)
        grown = []
        for today, laptop in zip(pictures["today"], pictures["laptop"]):
            with open(today["file"], "rb") as a, open(laptop["file"], "rb") as b:
                if a.read() == b.read():
                    continue
            date = laptop["date"]
            grown.append(date)
            found = read_screen_code(laptop["file"])
            self.assertEqual((found["data"], found["module"], found["mismatch"]), (laptop["link"], 2, 0), date)
            # Only the code's tile changed (give or take the JPEG's blocks).
            with Image.open(today["file"]) as a, Image.open(laptop["file"]) as b:
                changed = ImageChops.difference(a.convert("RGB"), b.convert("RGB")).point(lambda v: 255 * (v > 24))
                box = changed.getbbox()
            side = found["count"] * found["module"]
            reach = JPEG_BLOCK + 4
            self.assertTrue(found["x"] - reach <= box[0] and found["y"] - reach <= box[1] and
                            box[2] <= found["x"] + side + reach and box[3] <= found["y"] + side + reach,
                            "%s: changed %s around a code at %d,%d" % (date, box, found["x"], found["y"]))
            # A phone now reads it at hand's distance; before, it did not.
            near = [100, 140]
            self.assertGreater(sum(hand_held_reads(laptop["file"], laptop["link"], pitch, near).values()), 0, date)
            self.assertEqual(sum(hand_held_reads(today["file"], today["link"], pitch, near).values()), 0, date)
        print("\n  two-pixel modules on %s" % ", ".join(grown))
        # The room allows it on some days of the week, not on all.
        self.assertTrue(0 < len(grown) < 7, grown)

    def test_bad_requests_fail_clearly(self):
        cases = [
            (["--date", "2026-02-30"], "not a date"),
            (["--size", "1920*1080"], "not a size"),
            (["-o", os.path.join(self.out, "no", "such")], "no such output folder"),
        ]
        for args, reason in cases:
            r = self.render(*args, timeout=30)
            self.assertEqual(r.returncode, 2, args)
            self.assertIn(reason, r.stderr)
        env = dict(self.s.env)
        env.pop("DISPLAY")
        r = subprocess.run([RENDER, "-o", self.out], env=env, capture_output=True, text=True, timeout=30)
        self.assertEqual(r.returncode, 1)
        self.assertIn("no display", r.stderr)
        self.assertIn("xvfb-run", r.stderr)


if __name__ == "__main__":
    unittest.main()
