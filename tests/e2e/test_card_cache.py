"""The quote card on its way to the wallpaper, in WebKitGTK: the card cache
over successive days in one page life (the preview tool, the program's own
page host), and the card drawn straight from its canvas giving the very
picture that its PNG used to give."""

import datetime
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import unittest
import urllib.parse

import session as S

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
BUILD = os.environ.get("SELVARY_BUILD", os.path.join(ROOT, "build"))
RENDER = os.path.abspath(os.path.join(BUILD, "selvary-render"))
WEB = os.environ.get("SELVARY_WEB", os.path.join(BUILD, "web"))
ESBUILD = os.path.join(ROOT, "node_modules", ".bin", "esbuild")
# The page keeps this many decoded cards; every other cached card is a PNG.
DECODED_LIMIT = 1
FIRST = datetime.date(2026, 12, 16)


def days(n, start=FIRST):
    return [(start + datetime.timedelta(days=i)).isoformat() for i in range(n)]


class CardCacheInOnePageLife(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.access(RENDER, os.X_OK):
            S.missing("no preview tool at " + RENDER)
        cls.s = S.Session(1280, 720)

    @classmethod
    def tearDownClass(cls):
        cls.s.close()

    def test_a_card_seen_again_is_not_drawn_and_one_decoded_card_is_held(self):
        week = days(7)  # seven styles, so seven different cards
        again = [week[0], week[3], week[6], week[6]]
        args = [RENDER, "--size", "640x360", "-o", tempfile.mkdtemp(dir=self.s.root), "--timings"]
        for d in week + again:
            args += ["--date", d]
        r = self.s.run(args, timeout=600)
        self.assertEqual(r.returncode, 0, r.stderr)
        steps = [x["steps"] for x in json.loads(r.stdout)]
        self.assertEqual(len(steps), 11)
        for i, st in enumerate(steps[:7]):
            self.assertIn("cardDraw", st, week[i])
            self.assertEqual(st["cardsDrawn"], i + 1)
        for d, st in zip(again, steps[7:]):
            self.assertNotIn("cardDraw", st, f"{d} was drawn again")
            self.assertEqual(st["cardsDrawn"], 7)
        # Cards that another card had replaced came back from their PNG; the
        # card still held (the same day twice) was neither drawn nor decoded.
        self.assertEqual(["cardDecode" in st for st in steps[7:]], [True, True, True, False])
        self.assertEqual({st["cardsDecoded"] for st in steps}, {DECODED_LIMIT})


class _Tree(http.server.SimpleHTTPRequestHandler):
    """The served page tree, the photograph route as the program answers it,
    and the test page from its own folder."""
    extra = None

    def translate_path(self, path):
        u = urllib.parse.urlsplit(path)
        if u.path.startswith("/api/lectures/calendar"):
            n = urllib.parse.parse_qs(u.query).get("photo", [""])[0]
            return os.path.join(WEB, "photos", os.path.basename(n) + ".jpg")
        name = u.path.lstrip("/")
        if name.startswith("test/"):
            return os.path.join(self.extra, os.path.basename(name))
        return os.path.join(WEB, *[p for p in name.split("/") if p not in ("", "..")])

    def log_message(self, *args):
        pass


class CardStraightFromItsCanvas(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(os.path.join(WEB, "data.js")) or not os.access(ESBUILD, os.X_OK):
            S.missing("no page tree or no esbuild: run make build")
        cls.s = S.Session(1280, 720)
        cls.extra = tempfile.mkdtemp(dir=cls.s.root)
        subprocess.run([ESBUILD, os.path.join(HERE, "pages", "wallpaper-entry.js"), "--bundle", "--format=iife",
                        "--global-name=T", "--target=es2020", "--log-level=warning",
                        "--outfile=" + os.path.join(cls.extra, "app.js")], check=True)
        shutil.copy(os.path.join(WEB, "index.html"), cls.extra)
        with open(os.path.join(cls.extra, "index.html")) as f:
            html = f.read().replace('href="fonts.css"', 'href="/fonts.css"').replace(
                'src="data.js"', 'src="/data.js"')
        with open(os.path.join(cls.extra, "index.html"), "w") as f:
            f.write(html)
        handler = type("Tree", (_Tree,), {"extra": cls.extra})
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()
        cls.s.close()

    def test_the_composed_picture_is_the_same_pixel_for_pixel(self):
        # Every card style of a week.
        url = "http://127.0.0.1:%d/test/index.html" % self.server.server_address[1]
        w, h, dates = 960, 540, days(7)
        body = "return await T.roundTrip(%d, %d, %s);" % (w, h, json.dumps(dates))
        r = self.s.run(["/usr/bin/python3", os.path.join(HERE, "webkit_page.py"), url, body, "600"], timeout=700)
        self.assertEqual(r.returncode, 0, r.stderr)
        result = json.loads(r.stdout)
        self.assertEqual([x["iso"] for x in result], dates)
        for x in result:
            self.assertEqual((x["bytes"], x["sameSize"]), (w * h * 4, True))
            self.assertEqual((x["differ"], x["most"]), (0, 0), x["iso"])

if __name__ == "__main__":
    unittest.main()
