"""The installed Selvary.exe under Wine drawing real pictures through its real
COM code, on the stand-in WebView2 runtime (build/windows/webview2-standin/,
test code backed by a headless Chromium on the Linux side), and its tray's
rows driven with xdotool in Wine's system tray window."""

import os
import re
import shutil
import subprocess
import time
from datetime import datetime, timedelta, timezone

from PIL import Image

import chromium
import tray
import wine

IST = timezone(timedelta(hours=5, minutes=30))
STANDIN_DLL = "EmbeddedBrowserWebView.dll"
START_LIMIT = 60
# A first picture: the page loads in Chromium, draws, and the program writes
# and applies it.
RENDER_LIMIT = 180
MESSAGE_LIMIT = 60
REMOVED_TEXT = "Selvary will no longer start with Windows. Your current wallpaper stays until you change it."
PICTURE = re.compile(r"^quote-(\d+)\.jpg$")


def today_ist():
    return datetime.now(IST).strftime("%Y-%m-%d")


def day_link(day):
    """The link of a day's quote, from the page's own pick over the data file
    the program embeds."""
    script = os.path.join(wine.HERE, "day_link.mjs")
    out = subprocess.run(["node", script, os.path.join(wine.ROOT, "build", "web"), day], capture_output=True,
                         text=True, check=True, timeout=wine.WINE_CALL_LIMIT)
    return out.stdout.strip()


def standin_dll():
    for folder, _, names in os.walk(wine.STANDIN):
        if STANDIN_DLL in names:
            return os.path.join(folder, STANDIN_DLL)
    return None


class Wallpaper(wine.Steps):
    @classmethod
    def setUpClass(cls):
        wine.need(wine.PROGRAM, "Windows program")
        if not standin_dll():
            wine.missing("no stand-in runtime (%s) under %s (make windows builds it)" % (STANDIN_DLL, wine.STANDIN))
        cls.prefix = wine.Prefix("wallpaper")
        cls.browser = chromium.Chromium(cls.prefix.root)
        os.makedirs(cls.prefix.data)
        shutil.copyfile(wine.PROGRAM, cls.prefix.installed)
        cls.runtime = {
            "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER": cls.prefix.windows_path(wine.STANDIN),
            "SELVARY_TEST_CDP": cls.browser.address,
        }
        cls.program = None

    @classmethod
    def tearDownClass(cls):
        try:
            cls.prefix.close()
        finally:
            cls.browser.close()

    @classmethod
    def start(cls):
        """Starts the installed copy itself, so its exit code is this test's."""
        cls.program = cls.prefix.start(cls.prefix.installed, extra_env=cls.runtime)
        cls.tray = tray.Tray(cls.prefix, START_LIMIT)

    def showing(self):
        """showing.txt's key and picture (a Unix path), or None before it."""
        try:
            with open(os.path.join(self.prefix.data, "showing.txt"), encoding="utf-8") as f:
                lines = f.read().splitlines()
        except OSError:
            return None
        if len(lines) < 2:
            return None
        return lines[0], self.prefix.unix_path(lines[1])

    def pictures(self):
        return sorted(n for n in os.listdir(self.prefix.data) if PICTURE.match(n))

    def expect_applied(self, picture):
        """The picture is the screen's size, and Windows names it as the
        wallpaper with the specified style."""
        with Image.open(picture) as im:
            self.assertEqual(im.format, "JPEG")
            self.assertEqual(im.size, self.prefix.screen)
        self.assertEqual(self.prefix.reg_query(wine.DESKTOP_KEY, "WallpaperStyle"), "10")
        self.assertEqual(self.prefix.reg_query(wine.DESKTOP_KEY, "TileWallpaper"), "0")
        self.assertEqual(self.prefix.reg_type(wine.DESKTOP_KEY, "WallpaperStyle"), "REG_SZ")
        code, out = self.prefix.probe("wallpaper")
        self.assertEqual(code, 0)
        self.assertEqual(out.strip().lower(), self.prefix.windows_path(picture).lower())

    def test_1_first_start_draws_and_applies_a_picture_of_the_screen(self):
        self.start()
        key = "%s|%dx%d" % (today_ist(), *self.prefix.screen)
        showing = wine.wait_for("showing.txt", self.showing, RENDER_LIMIT)
        self.assertEqual(showing[0], key)
        self.assertEqual(self.pictures(), [os.path.basename(showing[1])])
        self.expect_applied(showing[1])
        type(self).first = showing[1]
        type(self).day = showing[0].split("|")[0]

    def test_2_the_listen_code_reads_as_the_days_link(self):
        out = subprocess.run(["zbarimg", "--quiet", "--raw", self.first], capture_output=True, text=True)
        self.assertEqual(out.returncode, 0, "no code found in the picture")
        links = out.stdout.split()
        self.assertEqual(len(links), 1, links)
        self.assertEqual(links[0], day_link(self.day))
        type(self).link = links[0]

    def test_3_listen_opens_the_link(self):
        self.tray.choose("listen")
        opened = wine.wait_for("the link to be opened", self.prefix.opened_links, START_LIMIT)
        self.assertEqual(opened, [self.link])

    def test_4_the_version_row_does_nothing(self):
        before = (self.showing(), self.prefix.opened_links())
        self.tray.choose("version")
        self.assertIsNone(self.program.poll())
        self.assertEqual((self.showing(), self.prefix.opened_links()), before)

    def test_5_show_again_brings_the_next_picture_and_deletes_the_previous(self):
        # Pictures are named by the Unix second: the next must come in a later one.
        shown = int(PICTURE.match(os.path.basename(self.first)).group(1))
        wine.wait_for("the next second", lambda: time.time() >= shown + 1, START_LIMIT)
        self.tray.choose("show again")
        showing = wine.wait_for("a new picture", lambda: (s := self.showing()) and s[1] != self.first and s,
                                RENDER_LIMIT)
        wine.wait_for("the previous picture to go", lambda: not os.path.exists(self.first), START_LIMIT)
        self.assertEqual(self.pictures(), [os.path.basename(showing[1])])
        self.expect_applied(showing[1])

    def test_6_stop_ends_with_0(self):
        self.tray.choose("stop")
        self.assertEqual(self.program.wait(START_LIMIT), 0)
        wine.wait_for("the tray icon to go", lambda: self.prefix.window_named(wine.TRAY_TITLE) is None, START_LIMIT)
        # Stopped, not removed: it starts again at the next logon.
        self.assertIsNotNone(self.prefix.reg_query(wine.RUN_KEY, wine.RUN_VALUE))

    def test_7_remove_deletes_the_run_value_shows_the_message_and_ends_with_0(self):
        self.start()
        picture = self.showing()[1]
        self.tray.choose("remove")
        texts, buttons = self.prefix.message(MESSAGE_LIMIT)
        self.assertEqual(texts, [REMOVED_TEXT])
        self.assertIsNone(self.prefix.reg_query(wine.RUN_KEY, wine.RUN_VALUE))
        self.assertIsNone(self.program.poll(), "ended before the message was closed")
        self.prefix.click(*buttons["OK"])
        self.assertEqual(self.program.wait(START_LIMIT), 0)
        # Remove takes nothing else away.
        self.assertTrue(os.path.exists(picture))
        self.assertTrue(os.path.exists(self.prefix.installed))
