"""Selvary on a desktop with no tray host (stock GNOME): its commands from the
command line, handed to the running program over the session bus; the
applications-menu entry; the one notice per login session; the small window
opened from the menu and from the notice's button; the notice sent when a
notification service appears late. And with a tray host on the
bus: the icon registers and no notice goes out.

The steps of the first class build on each other and run in the order of
their names; a failed step skips the rest.
"""

import os
import re
import shutil
import signal
import subprocess
import threading
import time
import unittest

from PIL import Image

import atspi
import content
import session as S

BUILD = os.environ.get("SELVARY_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
PROGRAM = os.path.abspath(os.path.join(BUILD, "selvary"))
SHOTS = os.path.abspath(os.path.join(BUILD, "e2e"))
FAKE_NOTIFICATIONS = os.path.abspath(os.path.join(BUILD, "fake_notifications"))
FAKE_WATCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_watcher.py")
PYTHON = "/usr/bin/python3"

SCREEN = (1920, 1080)
RENDER_WAIT = 150
NOTICE_WAIT = 20  # the tray host's five seconds, on a loaded machine
WINDOW_NAME = "^Selvary$"
REMOVED = "Selvary will no longer start when you log in. Your current wallpaper stays until you change it."
# What the bus daemon answers a call to a name that nobody owns.
NO_OWNER = "The name org.freedesktop.Notifications was not provided by any .service files"


def stop(p):
    if p and p.poll() is None:
        p.terminate()
        p.wait(5)


def tray_host_wait():
    """The seconds the program gives a tray host before it decides on its
    notice, as the program has it."""
    header = os.path.join(os.path.dirname(__file__), "..", "..", "host", "app", "ui", "tray_notice.h")
    with open(header, encoding="utf-8") as f:
        return int(re.search(r"kTrayHostWait\{(\d+)\}", f.read()).group(1))


class NotifyWatch:
    """Every Notify call on the session bus, whoever sends it and whether or
    not a service takes it, from the moment the watch is on."""

    def __init__(self, env):
        self.monitor = subprocess.Popen(
            ["dbus-monitor", "--session", "type=method_call,interface=org.freedesktop.Notifications,member=Notify"],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.lines = []
        threading.Thread(target=lambda: self.lines.extend(self.monitor.stdout), daemon=True).start()
        # The bus tells a new monitor its name is gone: from then on it sees every call.
        S.wait_for("the bus monitor", lambda: any("member=NameLost" in line for line in self.lines), 10, 0.05)

    def calls(self):
        return [line for line in self.lines if "member=Notify" in line]

    def close(self):
        stop(self.monitor)


def notice_decided(s):
    """Returns once the running program has decided whether to send its notice:
    an offer on the bus is answered once the program's commands are set up,
    and its notice's timer is set right after; once the timer is due, an
    offer handled on the program's UI thread comes after it."""
    def offer():
        return s.bus_call(S.APP_ID, "/org/venrald/Selvary", "org.venrald.Selvary.Commands.Offer", "'probe'", "''")
    S.wait_for("the program's name on the bus", lambda: "true" in s.bus_call(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", S.APP_ID), 30, 0.05)
    offer()
    # The timer comes due within a second of its time.
    time.sleep(tray_host_wait() + 1)
    offer()


class NoTrayHost(S.Steps):
    @classmethod
    def setUpClass(cls):
        S.need_program(PROGRAM)
        os.makedirs(SHOTS, exist_ok=True)
        # Its own bus: no tray host and no notification service but ours.
        s = cls.s = S.Session(*SCREEN, own_bus=True)
        s.env["XDG_CURRENT_DESKTOP"] = "GNOME"
        # The window's and the message's texts are read through the accessibility bus.
        s.env.pop("NO_AT_BRIDGE", None)
        cls.a11y = atspi.start_bus(s.env)
        cls.notices = os.path.join(s.root, "notices.jsonl")
        cls.fake = s.service([FAKE_NOTIFICATIONS, cls.notices])
        # The user's default handler for web addresses: a test program that
        # writes down what it was given.
        s.use_test_browser(s.share)
        cls.pid = None

    @classmethod
    def tearDownClass(cls):
        S.end_left_over(cls.pid)
        stop(cls.fake)
        stop(cls.a11y)
        cls.s.close()

    # helpers
    def selvary(self, *args, program=None):
        return self.s.run([program or self.s.installed, *args], timeout=30)

    def windows(self, name=WINDOW_NAME):
        return self.s.run(["xdotool", "search", "--onlyvisible", "--name", name]).stdout.split()

    def close_window(self, win):
        # As a user does (there is no window manager to ask): Escape. Destroying
        # the X window under GTK's feet instead ends the program with an X error.
        self.s.press(win, "Escape")

    def wait_picture_after(self, old):
        return S.wait_for("a new wallpaper", lambda: (lambda v: v if v and v != old else None)(self.s.showing()),
                          RENDER_WAIT, 0.3)

    def expect_end(self, what):
        self.assertEqual(S.wait_exit(NoTrayHost.pid, 20), 0, what)
        NoTrayHost.pid = None

    def start_installed(self):
        NoTrayHost.pid = self.s.start(self.s.installed).pid

    # steps
    def test_1_first_start_writes_a_valid_menu_entry_and_sends_one_notice(self):
        s = self.s
        download = os.path.join(s.root, "Downloads", "selvary")
        os.makedirs(os.path.dirname(download))
        shutil.copy(PROGRAM, download)
        self.assertEqual(s.start(download).wait(30), 0)
        NoTrayHost.pid = S.wait_for("the installed copy", lambda: S.running_from(s.installed), 15)[0]

        S.wait_for("the menu entry", lambda: os.path.exists(s.menu_entry), 15)
        out = s.run(["desktop-file-validate", s.menu_entry])
        self.assertEqual((out.returncode, out.stdout + out.stderr), (0, ""))
        with open(s.menu_entry, encoding="utf-8") as f:
            entry = f.read()
        self.assertIn('\nExec=env SELVARY_FROM_MENU=1 "%s"\n' % s.installed, entry)
        self.assertIn('\nExec="%s" --listen\n' % s.installed, entry)
        icon = os.path.join(s.share, "icons", "hicolor", "256x256", "apps", S.APP_ID + ".png")
        self.assertEqual(Image.open(icon).size, (256, 256))

        notice = S.wait_for("the notice", lambda: S.json_lines(self.notices), NOTICE_WAIT)
        self.assertEqual(len(notice), 1)
        self.assertEqual(notice[0]["summary"], "Selvary is running")
        self.assertIn("applications menu", notice[0]["body"])
        self.assertIn("AppIndicator extension", notice[0]["body"])  # XDG_CURRENT_DESKTOP=GNOME
        self.assertEqual(notice[0]["actions"][1::2], ["Open Selvary"])
        S.wait_for("the first wallpaper", s.showing, RENDER_WAIT, 0.3)
        self.assertEqual(self.windows(), [])  # nothing shows at a normal start

    def test_2_forwarded_show_again_and_listen(self):
        s = self.s
        old = s.showing()
        time.sleep(1.1)  # a new picture gets a new name (named by the second)
        out = self.selvary("--show-again")
        self.assertEqual((out.returncode, out.stdout, out.stderr), (0, "", ""))
        new = self.wait_picture_after(old)
        self.assertEqual(new.split("\n")[0], "%s|%dx%d" % (S.today_ist(), *SCREEN))
        self.assertFalse(os.path.exists(old.split("\n")[1]))

        out = self.selvary("--listen")
        self.assertEqual((out.returncode, out.stderr), (0, ""))
        opened = S.wait_for("the default handler to be given the link", s.opened_links, 15)
        self.assertEqual(opened, [content.pick(S.today_ist())["link"]])
        self.assertEqual(S.running_from(s.installed), [NoTrayHost.pid])  # no second instance

    def test_3_bad_arguments_leave_the_running_one_alone(self):
        s = self.s
        showing = s.showing()
        for args in (["--bogus"], ["stray"], ["--stop", "--remove"], ["--stop", "extra"]):
            out = self.selvary(*args)
            self.assertEqual(out.returncode, 2, args)
            self.assertEqual(out.stdout, "")
            self.assertEqual(len(out.stderr.splitlines()), 1, out.stderr)
            self.assertTrue(out.stderr.startswith("selvary: "), out.stderr)
        out = self.selvary("--help")
        self.assertEqual(out.returncode, 0)
        for option in ("--listen", "--show-again", "--stop", "--remove", "--help"):
            self.assertIn(option, out.stdout)
        time.sleep(1)
        self.assertTrue(S.alive(NoTrayHost.pid))
        self.assertEqual(s.showing(), showing)
        self.assertTrue(os.path.exists(s.menu_entry) and os.path.exists(s.autostart))

    def test_4_opening_from_the_menu_shows_the_window(self):
        s = self.s
        # The pointer off the screen's middle, where the window opens: a
        # tooltip there is one more window named like the program.
        s.run(["xdotool", "mousemove", "0", "0"], check=True)
        # As a launcher opens the entry: its Exec line, run by GIO.
        out = s.run(["gio", "launch", s.menu_entry], timeout=30)
        self.assertEqual(out.returncode, 0, out.stderr)
        win = S.wait_for("the window", self.windows, 15)
        self.assertEqual(len(win), 1)
        # It says today's quote, as a screen reader reads it.
        quote = content.pick(S.today_ist())["text"]
        said = atspi.wait_for_text(s.env, "Selvary", quote)
        self.assertIn(quote, said)
        self.assertTrue([t for t in said if t.startswith("\u2014 Venrald")], said)
        shot = os.path.join(SHOTS, "window.png")
        s.screenshot(shot)
        geometry = s.run(["xdotool", "getwindowgeometry", win[0]]).stdout
        print("\n  window: %s  screenshot: %s" % (" ".join(geometry.split()[3:]), shot))
        # A second open brings the same window forward, no second one. This
        # launcher gives a startup id (as GNOME on X11 does): the window takes
        # it, so the desktop may focus it and end the launch feedback.
        env = dict(s.env, SELVARY_FROM_MENU="1", DESKTOP_STARTUP_ID="test-launcher-1_TIME4242")
        self.assertEqual(subprocess.run([s.installed], env=env, timeout=30).returncode, 0)
        time.sleep(1)
        self.assertEqual(self.windows(), win)
        prop = s.run(["xprop", "-id", win[0], "_NET_STARTUP_ID"]).stdout
        self.assertIn('"test-launcher-1_TIME4242"', prop)
        # Closing it leaves the program running.
        self.close_window(win[0])
        S.wait_for("the window to close", lambda: not self.windows(), 10)
        time.sleep(1)
        self.assertTrue(S.alive(NoTrayHost.pid))
        self.assertEqual(S.running_from(s.installed), [NoTrayHost.pid])

    def test_5_the_notice_button_opens_the_window(self):
        notice = S.json_lines(self.notices)[0]
        self.s.bus_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                        "org.selvary.Test.Invoke", str(notice["id"]), notice["actions"][0])
        win = S.wait_for("the window", self.windows, 15)
        self.close_window(win[0])
        S.wait_for("the window to close", lambda: not self.windows(), 10)

    def test_6_stop_ends_it_and_a_restart_sends_no_second_notice(self):
        s = self.s
        out = self.selvary("--stop")
        self.assertEqual(out.returncode, 0)
        self.expect_end("--stop")
        self.assertTrue(os.path.exists(s.autostart) and os.path.exists(s.menu_entry))
        # With nothing running: stop has nothing to do, listen has nothing to play.
        out = self.selvary("--stop")
        self.assertEqual((out.returncode, out.stdout.strip()), (0, "Selvary is not running."))
        out = self.selvary("--listen")
        self.assertEqual(out.returncode, 1)
        self.assertEqual(len(out.stderr.splitlines()), 1)
        self.assertEqual(S.running_from(s.installed), [])

        watch = NotifyWatch(s.env)
        try:
            self.start_installed()
            notice_decided(s)
            self.assertEqual(watch.calls(), [])  # once per login session
        finally:
            watch.close()
        self.assertEqual(len(S.json_lines(self.notices)), 1)

    def test_7_remove_shows_the_message_ends_and_deletes_both_entries(self):
        s = self.s
        out = self.selvary("--remove")
        self.assertEqual(out.returncode, 0)
        win = S.wait_for("the message", lambda: self.windows("^Venrald Selvary$"), 15)
        # Busy with remove until the message is closed: a stop meanwhile is let
        # go, and its start says so.
        out = self.selvary("--stop")
        self.assertEqual((out.returncode, len(out.stderr.splitlines())), (75, 1), out.stderr)
        self.assertIn("busy", out.stderr)
        self.assertTrue(S.alive(NoTrayHost.pid))
        self.assertFalse(os.path.exists(s.autostart))
        self.assertFalse(os.path.exists(s.menu_entry))
        # GTK names an information message after its kind (its title is the
        # window name found above).
        said = atspi.wait_for_text(s.env, atspi.INFO_MESSAGE, REMOVED)
        self.assertIn(REMOVED, said)
        s.screenshot(os.path.join(SHOTS, "remove-message-no-tray.png"))
        s.press(win[0], "Return")
        self.expect_end("--remove")
        self.assertTrue(os.path.exists(s.installed))

    def test_8_show_again_with_nothing_running_starts_it_and_draws(self):
        s = self.s
        old = s.showing()
        time.sleep(1.1)
        # The same key as the picture showing: a plain start would draw nothing.
        out = self.selvary("--show-again")
        self.assertEqual(out.returncode, 0)
        NoTrayHost.pid = S.wait_for("Selvary to run", lambda: S.running_from(s.installed), 15)[0]
        new = self.wait_picture_after(old)
        self.assertEqual(new.split("\n")[0], old.split("\n")[0])
        # The start wrote the entries again.
        self.assertTrue(os.path.exists(s.autostart) and os.path.exists(s.menu_entry))
        os.kill(NoTrayHost.pid, signal.SIGTERM)
        self.expect_end("SIGTERM")
        # Opened from the menu with nothing running: it starts, and shows the window.
        # (The program keeps what it inherits open: no pipes to wait on.)
        launch = subprocess.run(["gio", "launch", s.menu_entry], env=s.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, timeout=30)
        self.assertEqual(launch.returncode, 0)
        NoTrayHost.pid = S.wait_for("Selvary to run", lambda: S.running_from(s.installed), 15)[0]
        S.wait_for("the window", self.windows, 30)
        os.kill(NoTrayHost.pid, signal.SIGTERM)
        self.expect_end("SIGTERM")
        # Remove with nothing running: the entries go, the text is printed.
        out = self.selvary("--remove")
        self.assertEqual((out.returncode, out.stdout.strip()), (0, REMOVED))
        self.assertFalse(os.path.exists(s.autostart) or os.path.exists(s.menu_entry))
        self.assertEqual(S.running_from(s.installed), [])


class WithTrayHost(unittest.TestCase):
    """A StatusNotifierWatcher on the bus, as a desktop with a tray has."""

    def test_icon_registers_and_no_notice_is_sent(self):
        if not os.access(PROGRAM, os.X_OK):
            S.missing("no program at " + PROGRAM)
        s = S.Session(*SCREEN, own_bus=True)
        pid = watch = None
        fakes = []
        try:
            notices = os.path.join(s.root, "notices.jsonl")
            items = os.path.join(s.root, "items.jsonl")
            fakes = [s.service([FAKE_NOTIFICATIONS, notices]), s.service([PYTHON, FAKE_WATCHER, items])]
            watch = NotifyWatch(s.env)
            # Straight from the build folder: it installs, relaunches and ends.
            self.assertEqual(s.start(PROGRAM).wait(30), 0)
            pid = S.wait_for("the installed copy", lambda: S.running_from(s.installed), 15)[0]
            registered = S.wait_for("the icon to register", lambda: S.json_lines(items), 20)
            owner = s.bus_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus.GetConnectionUnixProcessID", registered[0]["sender"])
            self.assertIn(str(pid), owner)
            notice_decided(s)
            self.assertEqual(watch.calls(), [])
            self.assertEqual(S.json_lines(notices), [])
        finally:
            S.end_left_over(pid)
            for p in fakes:
                stop(p)
            if watch:
                watch.close()
            s.close()


class CommandWhileStarting(unittest.TestCase):
    """A command sent the moment the running one owns its name on the bus,
    while it is still starting (server, page, tray), is taken, not turned
    away as busy. The program turns its loop only once its handler is set,
    so here the call waits on the bus; the instance's own test
    (tests/app/instance_test.cpp) offers before the handler is set."""

    def test_stop_sent_as_soon_as_the_name_is_owned_is_taken(self):
        if not os.access(PROGRAM, os.X_OK):
            S.missing("no program at " + PROGRAM)
        s = S.Session(*SCREEN, own_bus=True)
        pid = None
        try:
            self.assertEqual(s.start(PROGRAM).wait(30), 0)
            # As soon as the installed copy owns the name, as a login script
            # or an impatient user would.
            S.wait_for("the bus name", lambda: "true" in s.bus_call(
                "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", S.APP_ID),
                30, 0.01)
            pid = S.running_from(s.installed)[0]
            out = s.run([s.installed, "--stop"], timeout=30)
            self.assertEqual((out.returncode, out.stderr), (0, ""))
            S.wait_for("the program to end", lambda: not S.alive(pid), 20)
            pid = None
        finally:
            S.end_left_over(pid)
            s.close()


class NotificationServiceLate(unittest.TestCase):
    """No tray, and no notification service yet when the tray host's time is
    up (a session that starts its notification daemon after Selvary): the
    notice goes out as soon as one takes its name on the bus."""

    def test_notice_goes_out_once_a_service_appears(self):
        if not os.access(PROGRAM, os.X_OK):
            S.missing("no program at " + PROGRAM)
        s = S.Session(*SCREEN, own_bus=True)
        pid = fake = monitor = None
        try:
            notices = os.path.join(s.root, "notices.jsonl")
            # The bus's error answers: a call to the notification service
            # while nobody owns its name is answered with one.
            monitor = subprocess.Popen(["dbus-monitor", "--session", "--monitor", "type=error"],
                                       env=s.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            said = []
            threading.Thread(target=lambda: said.extend(monitor.stdout), daemon=True).start()
            self.assertEqual(s.start(PROGRAM).wait(30), 0)
            pid = S.wait_for("the installed copy", lambda: S.running_from(s.installed), 15)[0]
            # The first try, once the tray host's time is up, finds nobody.
            S.wait_for("the first try to be refused", lambda: any(NO_OWNER in line for line in said), 60)
            self.assertEqual(S.json_lines(notices), [])
            fake = s.service([FAKE_NOTIFICATIONS, notices])
            notice = S.wait_for("the notice", lambda: S.json_lines(notices), 20)
            self.assertEqual([n["summary"] for n in notice], ["Selvary is running"])
            self.assertTrue(S.alive(pid))
        finally:
            S.end_left_over(pid)
            stop(fake)
            stop(monitor)
            s.close()


if __name__ == "__main__":
    unittest.main()
