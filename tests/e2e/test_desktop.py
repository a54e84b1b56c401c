"""The real program in a real X session: installation, autostart, single
instance, wallpapers written and applied, the tray's commands driven over the
session bus, recovery after the web process dies, and screen size changes.

The steps build on each other (one installed copy through the whole class)
and run in the order of their names; a failed step skips the rest.
"""

import filecmp
import os
import shutil
import signal
import time
import unittest

from PIL import Image

import atspi
import session as S

BUILD = os.environ.get("SELVARY_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
PROGRAM = os.path.abspath(os.path.join(BUILD, "selvary"))
SHOTS = os.path.abspath(os.path.join(BUILD, "e2e"))

FIRST_SCREEN = (3840, 2160)
SECOND_SCREEN = (1920, 1080)
# Generous bounds for a loaded two-core machine: a first 4K render took 17 s.
RENDER_WAIT = 150
TICK_WAIT = 100  # the minute ticker's next tick, plus a render
REMOVED = "Selvary will no longer start when you log in. Your current wallpaper stays until you change it."

TITLES = [
    "Version 1.0 \u00b7 selvary.example",
    "",
    "Hear today\u2019s quote",
    "Show today\u2019s quote again",
    "",
    "Stop Selvary (until you next log in)",
    "Remove Selvary from this computer",
]
LISTEN, SHOW_AGAIN, STOP, REMOVE = TITLES[2], TITLES[3], TITLES[5], TITLES[6]


def picture_size(path):
    with Image.open(path) as im:
        return im.format, im.size


class Desktop(S.Steps):
    @classmethod
    def setUpClass(cls):
        S.need_program(PROGRAM)
        os.makedirs(SHOTS, exist_ok=True)
        # A bus of its own: the accessibility bus started below is this
        # session's alone, as no other test's can take its name.
        cls.s = S.Session(*FIRST_SCREEN, own_bus=True)
        cls.trace = S.RenderTrace(cls.s)
        # The message's text is read through the accessibility bus.
        cls.s.env.pop("NO_AT_BRIDGE", None)
        cls.a11y = atspi.start_bus(cls.s.env)
        cls.pid = None  # the running instance

    @classmethod
    def tearDownClass(cls):
        S.end_left_over(cls.pid)
        cls.a11y.terminate()
        cls.a11y.wait(5)
        cls.s.close()

    # helpers
    def wait_new_picture(self, old_showing, timeout=RENDER_WAIT):
        s = self.s
        return S.wait_for("a new wallpaper",
                          lambda: (lambda v: v if v and v != old_showing else None)(s.showing()), timeout, 0.3)

    def check_applied(self, showing, size):
        key, path = showing.split("\n")
        self.assertEqual(key, "%s|%dx%d" % (S.today_ist(), *size))
        self.assertEqual(os.path.dirname(path), self.s.data)
        self.assertRegex(os.path.basename(path), r"^quote-\d+\.jpg$")
        self.assertEqual(picture_size(path), ("JPEG", size))
        self.assertEqual(self.s.pictures(), [path])  # the previous picture is gone
        uri = S.file_uri(path)
        self.assertEqual(self.s.gsetting("picture-uri"), "'%s'" % uri)
        self.assertEqual(self.s.gsetting("picture-uri-dark"), "'%s'" % uri)
        self.assertEqual(self.s.gsetting("picture-options"), "'zoom'")
        return path

    def start_installed(self):
        p = self.s.start(self.s.installed)
        Desktop.pid = p.pid
        return p

    def expect_end(self, pid, what):
        code = S.wait_exit(pid, 20)
        self.assertEqual(code, 0, what)
        Desktop.pid = None

    # steps
    def test_1_first_start_installs_and_applies_a_wallpaper(self):
        s = self.s
        download = os.path.join(s.root, "Downloads", "selvary")
        os.makedirs(os.path.dirname(download))
        shutil.copy(PROGRAM, download)
        started = time.monotonic()
        first = s.start(download)
        self.assertEqual(first.wait(30), 0)
        self.assertTrue(filecmp.cmp(download, s.installed, shallow=False))
        self.assertTrue(os.access(s.installed, os.X_OK))

        pid = S.wait_for("the installed copy to run", lambda: S.running_from(s.installed), 15)[0]
        Desktop.pid = pid
        # The installed copy writes its autostart entry, naming itself.
        S.wait_for("the autostart entry", lambda: os.path.exists(s.autostart), 15)
        with open(s.autostart, encoding="utf-8") as f:
            entry = f.read()
        self.assertIn('\nExec="%s"\n' % s.installed, entry)
        self.assertTrue(entry.startswith("[Desktop Entry]\nType=Application\nName=Venrald Selvary\n"))
        self.assertTrue(os.path.exists(s.menu_entry))

        showing = S.wait_for("the first wallpaper", s.showing, RENDER_WAIT, 0.3)
        print("\n  first start to applied wallpaper at %dx%d: %.1f s" % (*FIRST_SCREEN, time.monotonic() - started))
        self.check_applied(showing, FIRST_SCREEN)
        self.assertFalse(os.path.exists(s.installed + ".part"))
        # The web view keeps its storage and cache in the data folder's
        # "webview", nowhere in the user's home.
        self.assertTrue(os.path.isdir(os.path.join(s.data, "webview", "storage")))
        strays = [os.path.join(d, n) for d, dirs, files in os.walk(s.home) for n in dirs + files
                  if "webkit" in n.lower() or "selvary" in n.lower()]
        self.assertEqual(strays, [])

    def test_2_second_start_ends_at_once_and_writes_nothing(self):
        s = self.s

        def snapshot():
            out = {}
            for base in (s.data, os.path.dirname(s.autostart)):
                for name in os.listdir(base):
                    p = os.path.join(base, name)
                    if os.path.isfile(p):
                        st = os.stat(p)
                        out[p] = (st.st_ino, st.st_size, st.st_mtime_ns)
            return out

        before = snapshot()
        entry = open(s.autostart).read()
        # From the installed place, and again from the download folder: that
        # copy cannot replace the running program, starts it, and it ends too.
        for program in (s.installed, os.path.join(s.root, "Downloads", "selvary")):
            p = s.start(program)
            self.assertEqual(p.wait(20), 0, program)
        time.sleep(2)  # a relaunched copy would have shown itself by now
        # and ends as a second instance (slow on a loaded machine).
        S.wait_for("the relaunched copy to end", lambda: S.running_from(s.installed) == [Desktop.pid], 20)
        self.assertEqual(S.running_from(s.installed), [Desktop.pid])
        self.assertEqual(snapshot(), before)
        self.assertEqual(open(s.autostart).read(), entry)

    def test_3_tray_menu_listen_and_show_again(self):
        s = self.s
        tray = s.tray(Desktop.pid)
        rows = tray.layout()
        self.assertEqual([r[1] for r in rows], TITLES)
        self.assertEqual([r[3] for r in rows], [False, True, False, False, True, False, False])
        self.assertFalse(rows[0][2])  # the version row is disabled
        self.assertEqual(tray.item_property("Title"), "Venrald Selvary 1.0")
        icon = os.path.join(tray.item_property("IconThemePath"), "hicolor", "256x256", "apps",
                            tray.item_property("IconName") + ".png")
        self.assertEqual(picture_size(icon), ("PNG", (256, 256)))

        tray.click(LISTEN)
        link = S.wait_for("the link to be opened", s.opened_links, 10)
        self.assertEqual(len(link), 1)
        self.assertRegex(link[0], r"^https://")
        Desktop.link = link[0]

        old = s.showing()
        old_path = old.split("\n")[1]
        time.sleep(1.1)  # a new picture gets a new name (named by the second)
        tray.click(SHOW_AGAIN)
        new = self.wait_new_picture(old)
        path = self.check_applied(new, FIRST_SCREEN)
        self.assertNotEqual(path, old_path)
        self.assertFalse(os.path.exists(old_path))

    def test_4_killed_web_process_does_not_stop_the_cycle(self):
        s = self.s
        tray = s.tray(Desktop.pid)
        # Killed in the middle of a render: its answer never comes. The engine
        # comes back for the render; the kill waits until the page says the
        # render began (WebKit ends the program when a web process dies
        # before it has said who it is), and the page is loaded again.
        self.trace.kill_mid_render(Desktop.pid, lambda: tray.click(SHOW_AGAIN), RENDER_WAIT)
        before = s.showing()
        # The cycle is open again: a forced render comes through. Asked again
        # while none comes, as a user would: a request that finds the page
        # still loading (slow on a loaded machine) is turned away.
        end = time.monotonic() + RENDER_WAIT
        new = None
        while not new and time.monotonic() < end:
            tray.click(SHOW_AGAIN)
            try:
                new = self.wait_new_picture(before, 30)
            except TimeoutError:
                pass
        self.assertTrue(new, "no forced render came through after the web process was killed")
        self.check_applied(new, FIRST_SCREEN)

    def test_5_stop_ends_with_0(self):
        tray = self.s.tray(Desktop.pid)
        tray.click(STOP)
        pid = Desktop.pid
        self.expect_end(pid, "stop")
        self.assertFalse(S.alive(pid))
        self.assertTrue(os.path.exists(self.s.autostart))  # stop keeps the autostart entry

    def test_6_restart_with_the_same_key_draws_nothing(self):
        s = self.s
        showing = s.showing()
        pictures = s.pictures()
        opened = s.opened_links()
        seen = len(self.trace.lines())
        self.start_installed()
        tray = s.tray(Desktop.pid)
        S.wait_for("the web process", lambda: S.web_processes(Desktop.pid), 20)
        # The cycle decides as the page says it is ready: a render it asked
        # for would begin on the page at once. Without one, the engine is let
        # go a few seconds later.
        S.wait_for("the page to be ready", lambda: "ready" in self.trace.lines()[seen:], RENDER_WAIT)
        S.wait_for("the engine to be let go", lambda: not S.web_processes(Desktop.pid), RENDER_WAIT, 0.5)
        self.assertEqual([line for line in self.trace.lines()[seen:] if line != "ready"], [])
        self.assertEqual(s.showing(), showing)
        self.assertEqual(s.pictures(), pictures)
        # The day's link comes from the page's daily pick, without drawing.
        tray.click(LISTEN)
        S.wait_for("the link to be opened", lambda: s.opened_links()[len(opened):], 10)
        self.assertEqual(s.opened_links()[len(opened):], [Desktop.link])

    def test_7_screen_size_change_draws_at_the_next_tick(self):
        s = self.s
        old = s.showing()
        old_path = old.split("\n")[1]
        s.set_mode(*SECOND_SCREEN)
        new = self.wait_new_picture(old, TICK_WAIT)
        self.check_applied(new, SECOND_SCREEN)
        self.assertFalse(os.path.exists(old_path))

    def test_8_remove_shows_the_message_then_ends_with_0(self):
        s = self.s
        tray = s.tray(Desktop.pid)
        tray.click(REMOVE)
        win = S.wait_for("the message dialog", lambda: s.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Venrald Selvary$"]).stdout.split(), 15)
        self.assertFalse(os.path.exists(s.autostart))  # removed before the message shows
        self.assertFalse(os.path.exists(s.menu_entry))
        # What the message says, as a screen reader reads it (GTK names an
        # information message after its kind; its title is the window name
        # found above).
        said = atspi.wait_for_text(s.env, atspi.INFO_MESSAGE, REMOVED)
        self.assertIn(REMOVED, said)
        self.assertIn("OK", said)
        s.screenshot(os.path.join(SHOTS, "remove-dialog.png"))
        self.assertTrue(S.alive(Desktop.pid))  # still waiting for the user
        # The user presses OK.
        s.press(win[0], "Return")
        pid = Desktop.pid
        self.expect_end(pid, "remove")
        # Everything else stays.
        self.assertTrue(os.path.exists(s.installed))
        self.assertTrue(s.showing())
        self.assertEqual(len(s.pictures()), 1)

    def test_9_manual_start_after_remove_registers_again(self):
        s = self.s
        self.start_installed()
        S.wait_for("the autostart entry again", lambda: os.path.exists(s.autostart), 15)
        # Ending through a signal (the session closing) is also exit code 0.
        S.wait_for("the tray", lambda: s.bus_name_of(Desktop.pid), 30, 0.5)
        os.kill(Desktop.pid, signal.SIGTERM)
        self.expect_end(Desktop.pid, "SIGTERM")


if __name__ == "__main__":
    unittest.main()
