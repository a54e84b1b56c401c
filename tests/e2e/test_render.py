"""The preview tool, selvary-render: the page drawn by WebKitGTK through the
program's own content server and page host."""

import contextlib
import json
import os
import subprocess
import tempfile
import unittest

from PIL import Image

import session as S

BUILD = os.environ.get("SELVARY_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
RENDER = os.path.abspath(os.path.join(BUILD, "selvary-render"))
WEB = os.environ.get("SELVARY_WEB", os.path.join(BUILD, "web"))
# Tall enough for the page's density cap (screens taller than 5482 pixels), so
# the listen code's modules are at least two pixels wide.
TALL = (5000, 5600)
# Common landscape and portrait screens, and a week that shows every card style.
SCREENS = ["1366x768", "1920x1080", "2560x1440", "3840x2160", "1080x1920", "1440x2560"]
WEEK_START = "2026-12-14"
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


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


class Render(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.access(RENDER, os.X_OK):
            raise unittest.SkipTest("no preview tool at " + RENDER)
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
        cards = set()
        for x in report:
            with Image.open(x["file"]) as im:
                self.assertEqual((im.format, im.size), ("JPEG", (1280, 720)))
            self.assertEqual(os.path.getsize(x["file"]), x["bytes"])
            self.assertRegex(x["link"], r"^https://")
            self.assertGreater(x["steps"].get("total", 0), 0)  # the page's own step timings
            cards.add(self.card_of(x["date"]))
        self.assertEqual(len(cards), 7)

    def card_of(self, date):
        """The card style that the page picks for a date, asked of the page's
        own pick in node (the same script the program embeds)."""
        script = ("const fs = require('fs'), vm = require('vm'); globalThis.window = globalThis;"
                  "for (const f of [%s, %s]) vm.runInThisContext(fs.readFileSync(f, 'utf8'));"
                  "process.stdout.write(String(window.pick(%s).card));") % (
            json.dumps(os.path.join(WEB, "data.js")), json.dumps(os.path.join(WEB, "app.js")), json.dumps(date))
        r = subprocess.run(["node", "-e", script], capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout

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
        self.assertEqual(len({self.card_of(x["date"]) for x in report}), 7)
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
