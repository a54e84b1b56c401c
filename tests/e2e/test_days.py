"""The window pages through past days, read the way a screen reader reads it:
the real program under Xvfb with the real AT-SPI registry on the test
session bus. Keys go through the X server; Hear this quote opens that day's
link through the user's default handler and Copy puts its text on the
clipboard; the quote, its attribution and the link are the day's pick as the
page's pick module makes it from the data file; the picture shown is that
day's page, compared with the same day drawn by selvary-render. And
`selvary --listen --date` through the running program and by itself, and the
remove message's window icon; and "Show today's quote again" sent while the
window pages through days, whose picture comes at once.

The steps build on each other and run in the order of their names.
"""

import datetime
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

from PIL import Image, ImageChops, ImageStat

import content
import session as S

BUILD = os.environ.get("SELVARY_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
PROGRAM = os.path.abspath(os.path.join(BUILD, "selvary"))
RENDER = os.path.abspath(os.path.join(BUILD, "selvary-render"))
SHOTS = os.environ.get("SELVARY_SHOTS", os.path.abspath(os.path.join(BUILD, "e2e")))
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
PYTHON = "/usr/bin/python3"

SCREEN = (1920, 1080)
# The screen of a 13.3-inch laptop: pixels of 0.153 mm. A phone reads the
# listen code from it only at 0.4 mm a module or more, three pixels.
DPI = 166
LEAST_MODULE = 3
RENDER_WAIT = 150
# A forced picture waits at most for the window's picture on the page, never
# for the minute ticker.
SHOW_AGAIN_WAIT = 30
# The window shows the page 560 px wide: the page of a 1186 x 667 wallpaper,
# which lies at (313, 116) there, 560 x 395.
PAGE_WALLPAPER = (1186, 667)
PAGE_BOX = (313, 116, 313 + 560, 116 + 395)
COMMANDS = ["Show today\u2019s quote again", "Stop Selvary (until you next log in)",
            "Remove Selvary from this computer"]

# Run in a child process (AT-SPI keeps one connection per process, made from
# the environment it starts with): prints the program's accessible tree as
# JSON, or presses a button by its accessible name.
READER = r"""
import json, sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

def node(a, depth, parent):
    states = a.get_state_set()
    out = {"role": a.get_role_name(), "name": a.get_name() or "", "description": a.get_description() or "",
           "depth": depth, "parent": parent, "focused": states.contains(Atspi.StateType.FOCUSED),
           "enabled": states.contains(Atspi.StateType.SENSITIVE), "showing": states.contains(Atspi.StateType.SHOWING),
           "pressed": states.contains(Atspi.StateType.CHECKED) or states.contains(Atspi.StateType.PRESSED)}
    text = a.get_text_iface()
    if text is not None:
        out["text"] = text.get_text(0, text.get_character_count())
    if out["role"] in ("icon", "image", "push button", "toggle button"):
        e = a.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
        out["extents"] = [e.x, e.y, e.width, e.height]
    return out

def walk(a, depth, parent, rows):
    rows.append((a, node(a, depth, parent)))
    role = rows[-1][1]["role"]
    for i in range(a.get_child_count()):
        c = a.get_child_at_index(i)
        if c is not None:
            walk(c, depth + 1, role, rows)

desktop = Atspi.get_desktop(0)
apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
rows = []
for app in apps:
    if app is not None and app.get_name() == "selvary":
        for i in range(app.get_child_count()):
            frame = app.get_child_at_index(i)
            if frame is not None and frame.get_name() == "Selvary":
                walk(frame, 0, "", rows)
if sys.argv[1] == "press":
    hits = [a for a, n in rows if n["role"] in ("push button", "toggle button") and n["name"] == sys.argv[2]]
    print(json.dumps(len(hits) == 1 and hits[0].get_action_iface().do_action(0)))
else:
    print(json.dumps([n for _, n in rows]))
"""

CLIPBOARD = r"""
import sys
import gi
gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk
Gtk.init()
sys.stdout.write(Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text() or "")
"""


SCAN = "Scan with your phone"
SCREEN_READ = os.path.join(os.path.dirname(__file__), "..", "web", "listen", "screen-read-cli.mjs")
PHONE_READ = os.path.join(os.path.dirname(__file__), "..", "web", "listen", "phone-read-cli.mjs")
# Where a phone is held to scan it (mm).
HAND_HELD = [140, 180]


def phone_frames(shot, extents, link):
    """How many of a simulated phone's frames (tests/web/listen/phone-photo.mjs)
    read `link` from the code in a screenshot's rectangle, held at each of
    HAND_HELD from a screen of DPI: {distance: frames}."""
    x, y, w, h = extents
    crop = Image.open(shot).convert("RGBA").crop((x, y, x + w, y + h))
    raw = shot + ".rgba"
    with open(raw, "wb") as f:
        f.write(crop.tobytes())
    out = subprocess.run(["node", PHONE_READ, raw, str(w), str(h), str(25.4 / DPI), link] + [str(d) for d in HAND_HELD],
                         capture_output=True, text=True, timeout=300)
    os.unlink(raw)
    if out.returncode != 0:
        raise AssertionError(out.stderr)
    return json.loads(out.stdout)["reads"]


def read_code(session, shot, extents):
    """The listen code in a screenshot's rectangle, read by jsQR with its
    module grid laid over the pixels (tests/web/listen/screen-read.mjs), and
    whether four modules all round it are white; None when there is none."""
    session.screenshot(shot)
    x, y, w, h = extents
    crop = Image.open(shot).convert("RGBA").crop((x, y, x + w, y + h))
    raw = shot + ".rgba"
    with open(raw, "wb") as f:
        f.write(crop.tobytes())
    out = subprocess.run(["node", SCREEN_READ, raw, str(w), str(h)], capture_output=True, text=True, timeout=60)
    os.unlink(raw)
    read = json.loads(out.stdout) if out.returncode == 0 else None
    if not read:
        return None
    m, n = read["module"], read["count"]
    q = 4 * m
    left, top = read["x"] - q, read["y"] - q
    band = crop.convert("RGB").crop((left, top, left + n * m + 2 * q, top + n * m + 2 * q))
    inner = (q, q, q + n * m, q + n * m)
    white = left >= 0 and top >= 0 and all(
        band.getpixel((i, j)) == (255, 255, 255) for j in range(band.height) for i in range(band.width)
        if not (inner[0] <= i < inner[2] and inner[1] <= j < inner[3]))
    read["margin"] = white
    return read


def heading(day):
    d = datetime.date.fromisoformat(day)
    return "%s %d %s %d" % (d.strftime("%A"), d.day, d.strftime("%B"), d.year)


def day_before(day, n=1):
    return (datetime.date.fromisoformat(day) - datetime.timedelta(days=n)).isoformat()


def difference(a, b):
    """Mean absolute difference of two same-sized pictures, 0 to 255."""
    return sum(ImageStat.Stat(ImageChops.difference(a.convert("RGB"), b.convert("RGB"))).mean) / 3


class Days(S.Steps):
    @classmethod
    def setUpClass(cls):
        S.need_program(PROGRAM)
        os.makedirs(SHOTS, exist_ok=True)
        s = cls.s = S.Session(*SCREEN, own_bus=True, dpi=DPI)
        s.env["XDG_CURRENT_DESKTOP"] = "GNOME"
        # The accessibility bus and its registry, as a desktop session starts them.
        del s.env["NO_AT_BRIDGE"]
        cls.a11y = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], env=s.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        s.use_test_browser(s.share)
        cls.pid = None
        cls.today = S.today_ist()
        cls.refs = {}

    @classmethod
    def tearDownClass(cls):
        S.end_left_over(cls.pid)
        if cls.a11y.poll() is None:
            cls.a11y.terminate()
            cls.a11y.wait(5)
        cls.s.close()

    # helpers
    def tree(self):
        out = self.s.run([PYTHON, "-c", READER, "tree"], timeout=30)
        self.assertEqual(out.returncode, 0, out.stderr)
        return json.loads(out.stdout)

    def find(self, tree, role, name=None):
        return [n for n in tree if n["role"] == role and (name is None or n["name"] == name)]

    def one(self, tree, role, name):
        hits = self.find(tree, role, name)
        self.assertEqual(len(hits), 1, "%s %r in %s" % (role, name, [(n["role"], n["name"]) for n in tree]))
        return hits[0]

    def wait_tree(self, what, probe, timeout=60):
        return S.wait_for(what, lambda: (lambda t: t if probe(t) else None)(self.tree()), timeout, 0.5)

    def showing_day(self, day):
        title = heading(day) + (" (today)" if day == self.today else "")
        return lambda t: any(n["role"] == "heading" and n.get("text") == title for n in t)

    def quote_of(self, tree):
        """The quote and its attribution: the window's two labels that show and are not a button's."""
        labels = [n.get("text", "") for n in tree if n["role"] == "label" and n["showing"] and
                  n["parent"] not in ("push button", "toggle button")]
        self.assertEqual(len(labels), 2, labels)
        return labels[0], labels[1]

    def page_of(self, day):
        """The day's page as selvary-render draws it."""
        if day not in self.refs:
            out_dir = tempfile.mkdtemp(dir=self.s.root)
            out = subprocess.run([RENDER, "--date", day, "--size", "%dx%d" % PAGE_WALLPAPER, "-o", out_dir,
                                  "--timings"], env=self.s.env, capture_output=True, text=True, timeout=300)
            self.assertEqual(out.returncode, 0, out.stderr)
            record = json.loads(out.stdout)[0]
            self.refs[day] = Image.open(record["file"]).convert("RGB").crop(PAGE_BOX)
        return self.refs[day]

    def expect_pick(self, tree, day):
        """The window says the day's quote and its attribution as the page picks them."""
        quote, attribution = self.quote_of(tree)
        pick = content.pick(day)
        self.assertEqual(quote, pick["text"])
        self.assertTrue(attribution.startswith("\u2014 Venrald"), attribution)
        self.assertIn(pick["title"], attribution)
        self.assertIn(pick["when"], attribution)

    def window_picture(self, tree, shot):
        """The picture in the window, from a screenshot: centred in its button."""
        button = [n for n in tree if n["role"] == "push button" and
                  n["name"].startswith(("Today\u2019s wallpaper", "The calendar page of"))]
        self.assertEqual(len(button), 1)
        x, y, w, h = button[0]["extents"]
        box = PAGE_BOX[2] - PAGE_BOX[0], PAGE_BOX[3] - PAGE_BOX[1]
        left, top = x + (w - box[0]) // 2, y + (h - box[1]) // 2
        self.s.screenshot(shot)
        return Image.open(shot).convert("RGB").crop((left, top, left + box[0], top + box[1]))

    def keep(self, tree, name):
        """The screen and the tree as a screen reader reads it, to look at."""
        out = os.path.join(SHOTS, "days")
        os.makedirs(out, exist_ok=True)
        with open(os.path.join(out, "tree-%s.txt" % name), "w", encoding="utf-8") as f:
            for n in tree:
                f.write("%s%s %r%s%s%s%s\n" % ("  " * n["depth"], n["role"], n["name"],
                                               " [text]" if "text" in n else "",
                                               "" if n["enabled"] else " (unavailable)",
                                             " (focused)" if n["focused"] else "",
                                             " description=%r" % n["description"] if n["description"] else ""))
        self.s.screenshot(os.path.join(out, name + ".png"))

    def window(self):
        return S.wait_for("the window", lambda: self.s.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Selvary$"]).stdout.split(), 20)[0]

    # steps
    def test_1_the_window_opens_on_today_with_every_control_named(self):
        s = self.s
        self.assertEqual(s.start(PROGRAM).wait(30), 0)
        Days.pid = S.wait_for("the installed copy", lambda: S.running_from(s.installed), 15)[0]
        S.wait_for("the first wallpaper", s.showing, RENDER_WAIT, 0.3)
        env = dict(s.env, SELVARY_FROM_MENU="1")
        self.assertEqual(subprocess.run([s.installed], env=env, timeout=30).returncode, 0)
        self.window()
        # The pointer away from the window: a tooltip would cover the picture.
        s.run(["xdotool", "mousemove", "0", "0"], check=True)
        tree = self.wait_tree("today's quote", lambda t: self.showing_day(self.today)(t) and
                              self.quote_of(t)[1] != "")
        self.expect_pick(tree, self.today)

        buttons = ["Previous day", "Today", "Next day", "Hear this quote", "Copy"] + COMMANDS
        for name in buttons:
            b = self.one(tree, "push button", name)
            self.assertNotEqual(b["description"], "", name)  # its tooltip
        scan = self.one(tree, "toggle button", SCAN)
        self.assertNotEqual(scan["description"], "")
        self.assertFalse(scan["pressed"])
        self.assertEqual(self.one(tree, "push button", "Today\u2019s wallpaper: open it in your image viewer")
                         ["description"], "Opens the whole wallpaper in your image viewer")
        # No day after today; today is where the window is.
        self.assertFalse(self.one(tree, "push button", "Next day")["enabled"])
        self.assertFalse(self.one(tree, "push button", "Today")["enabled"])
        self.assertTrue(self.one(tree, "push button", "Previous day")["enabled"])
        # The focus starts on the first button, not in the quote.
        focused = [n for n in tree if n["focused"]]
        self.assertEqual([(n["role"], n["name"]) for n in focused], [("push button", "Previous day")])

        self.keep(tree, "today")

    def test_2_tab_goes_through_every_control_in_reading_order(self):
        win = self.window()
        seen = []
        for _ in range(10):
            focused = [n for n in self.tree() if n["focused"]]
            self.assertEqual(len(focused), 1)
            seen.append((focused[0]["role"], focused[0]["name"] or focused[0].get("text", "")[:12]))
            self.s.press(win, "Tab")
            time.sleep(0.2)
        names = [name for _, name in seen]
        self.assertEqual(names[0], "Previous day")
        self.assertEqual(seen[1], ("push button", "Today\u2019s wallpaper: open it in your image viewer"))
        self.assertEqual([role for role, _ in seen[2:4]], ["label", "label"])  # the quote, its attribution
        self.assertEqual(names[4:], ["Hear this quote", SCAN, "Copy"] + COMMANDS)

    def test_3_keys_page_back_two_days_and_forward_one(self):
        win = self.window()
        for key in ("Left", "Left", "Right"):
            self.s.press(win, key)
        yesterday = day_before(self.today)
        tree = self.wait_tree("yesterday's quote", lambda t: self.showing_day(yesterday)(t) and
                              self.quote_of(t)[1] != "")
        self.assertTrue(self.one(tree, "push button", "Next day")["enabled"])
        self.assertTrue(self.one(tree, "push button", "Today")["enabled"])
        self.assertEqual(self.one(tree, "push button", "The calendar page of " + heading(yesterday))["description"],
                         "The calendar page of this day")
        self.expect_pick(tree, yesterday)
        self.keep(tree, "yesterday")

        # Hear this quote, pressed as a screen reader presses it: yesterday's link.
        out = self.s.run([PYTHON, "-c", READER, "press", "Hear this quote"], timeout=30)
        self.assertEqual(out.stdout.strip(), "true", out.stderr)
        opened = S.wait_for("the link", self.s.opened_links, 15)
        self.assertEqual(opened, [content.pick(yesterday)["link"]])

        # Copy: the quote and its attribution as plain text, read back from the clipboard.
        quote, attribution = self.quote_of(tree)
        out = self.s.run([PYTHON, "-c", READER, "press", "Copy"], timeout=30)
        self.assertEqual(out.stdout.strip(), "true", out.stderr)
        copied = S.wait_for("the clipboard", lambda: self.s.run([PYTHON, "-c", CLIPBOARD], timeout=30).stdout, 15, 0.5)
        self.assertEqual(copied, quote + "\n" + attribution)

    def test_4_the_picture_is_that_days_page(self):
        yesterday = day_before(self.today)
        mine = self.page_of(yesterday)
        other = self.page_of(day_before(self.today, 2))
        shot = os.path.join(SHOTS, "days", "yesterday.png")  # kept, with the picture drawn

        def drawn():
            picture = self.window_picture(self.tree(), shot)
            return picture if difference(picture, mine) < 8 else None
        picture = S.wait_for("yesterday's page in the window", drawn, 60, 1)
        print("\n  difference from that day's page %.1f, from the day before's %.1f"
              % (difference(picture, mine), difference(picture, other)))
        self.assertGreater(difference(picture, other), 3 * difference(picture, mine))

    def test_4b_show_again_while_the_window_pages_brings_the_picture_at_once(self):
        s = self.s
        win = self.window()
        before = s.showing()
        paging = threading.Event()

        def page():
            # Back and forth: every key is a day whose picture is not drawn
            # yet, so the window keeps asking the page for pictures.
            for i in range(40):
                if not paging.is_set():
                    return
                s.press(win, "Left" if i % 2 == 0 else "Right")
                time.sleep(0.1)

        paging.set()
        pager = threading.Thread(target=page)
        pager.start()
        try:
            time.sleep(0.5)
            sent = time.monotonic()
            self.assertEqual(s.run([s.installed, "--show-again"], timeout=30).returncode, 0)
            S.wait_for("the picture shown again", lambda: s.showing() != before, SHOW_AGAIN_WAIT, 0.1)
            print("\n  the picture came %.1f s after show-again, while the window paged" % (time.monotonic() - sent))
        finally:
            paging.clear()
            pager.join()

    def test_5_the_listen_code_shows_large_for_a_phone(self):
        win = self.window()
        yesterday = day_before(self.today)
        # To today, wherever the paging before left the window, and one day back.
        for key in ("Right", "Right", "Right", "Left"):
            self.s.press(win, key)
        self.wait_tree("yesterday's page", self.showing_day(yesterday))
        for day, keys in ((yesterday, []), (self.today, ["Right"])):
            for key in keys:
                self.s.press(win, key)
            link = content.pick(day)["link"]
            if not keys:
                out = self.s.run([PYTHON, "-c", READER, "press", SCAN], timeout=30)
                self.assertEqual(out.stdout.strip(), "true", out.stderr)
            shot = os.path.join(SHOTS, "days", "code-%s.png" % ("today" if day == self.today else "yesterday"))
            # The code of the day shown, for a screen reader and on the screen.
            name = "The listen code of %s: point your phone’s camera at it to hear this quote" % heading(day)

            def code_shown():
                tree = self.tree()
                images = [n for n in tree if n["role"] in ("image", "icon") and n["name"] == name and n["showing"]]
                if not images or not self.showing_day(day)(tree):
                    return None
                read = read_code(self.s, shot, images[0]["extents"])
                return (tree, read, images[0]["extents"]) if read and read["data"] == link else None
            tree, read, extents = S.wait_for("the listen code of " + day, code_shown, 60, 1)
            self.assertTrue(self.one(tree, "toggle button", SCAN)["pressed"])
            self.assertTrue(any(n["role"] == "label" and n.get("text") == "SCAN TO HEAR" and n["showing"] for n in tree))
            self.assertFalse([n for n in tree if n["name"].startswith(("Today’s wallpaper", "The calendar page of"))
                              and n["showing"]], "the page shows as well")
            # Whole screen pixels of at least 0.4 mm, a white margin of four
            # modules, in the page's place.
            module, side = read["module"], read["module"] * (read["count"] + 8)
            print("\n  %s: %d modules of %d px (%.2f mm), %d px with its margin"
                  % (day, read["count"], module, module * 25.4 / DPI, side))
            self.assertGreaterEqual(module, LEAST_MODULE)
            self.assertEqual(read["mismatch"], 0)
            self.assertTrue(read["margin"], "no white margin of four modules")
            self.assertLessEqual(side, PAGE_BOX[3] - PAGE_BOX[1])
            # And a phone held at hand's distance reads it.
            frames = phone_frames(shot, extents, link)
            self.assertTrue(all(n > 0 for n in frames.values()), frames)
        self.keep(tree, "code")

        # Escape goes back to the page first, and leaves the window open.
        self.s.press(win, "Escape")
        tree = self.wait_tree("the page again", lambda t: any(
            n["name"].startswith("Today’s wallpaper") and n["showing"] for n in t))
        self.assertFalse(self.one(tree, "toggle button", SCAN)["pressed"])
        self.assertEqual(self.window(), win)

    def test_6_listen_on_a_day_from_the_command_line(self):
        s = self.s
        day = day_before(self.today, 3)
        link = content.pick(day)["link"]
        before = len(s.opened_links())
        out = s.run([s.installed, "--listen", "--date", day], timeout=30)
        self.assertEqual((out.returncode, out.stdout, out.stderr), (0, "", ""))
        S.wait_for("the link", lambda: len(s.opened_links()) > before, 15)
        self.assertEqual(s.opened_links()[before:], [link])

        tomorrow = (datetime.date.fromisoformat(self.today) + datetime.timedelta(days=1)).isoformat()
        for bad in (tomorrow, "2025-12-31", "2026-02-30", "yesterday"):
            out = s.run([s.installed, "--listen", "--date", bad], timeout=30)
            self.assertEqual(out.returncode, 2, bad)
            self.assertEqual(len(out.stderr.splitlines()), 1, out.stderr)
        self.assertEqual(len(s.opened_links()), before + 1)

        # With nothing running, the start finds the link itself.
        self.assertEqual(s.run([s.installed, "--stop"], timeout=30).returncode, 0)
        self.assertEqual(S.wait_exit(Days.pid, 20), 0)
        Days.pid = None
        out = s.run([s.installed, "--listen", "--date", day], timeout=120)
        self.assertEqual((out.returncode, out.stderr), (0, ""))
        S.wait_for("the link", lambda: len(s.opened_links()) > before + 1, 15)
        self.assertEqual(s.opened_links()[before + 1:], [link])
        self.assertEqual(S.running_from(s.installed), [])

    def test_7_the_remove_message_has_the_programs_icon(self):
        s = self.s
        Days.pid = s.start(s.installed).pid
        S.wait_for("the bus name", lambda: "true" in s.bus_call(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", S.APP_ID), 30)
        remover = subprocess.Popen([s.installed, "--remove"], env=s.env, stdout=subprocess.DEVNULL)
        win = S.wait_for("the message", lambda: s.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Venrald Selvary$"]).stdout.split(), 20)
        icon = s.run(["xprop", "-id", win[0], "-len", "8", "_NET_WM_ICON"]).stdout
        # The largest of the program's icons (xprop draws it as text).
        self.assertIn("Icon (256 x 256):", icon)
        s.press(win[0], "Return")
        self.assertEqual(remover.wait(20), 0)
        self.assertEqual(S.wait_exit(Days.pid, 20), 0)
        Days.pid = None


if __name__ == "__main__":
    sys.exit("run through tests/e2e/run.py")
