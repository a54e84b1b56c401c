"""The real GNOME Shell, headless on Wayland with two virtual monitors (a
landscape one and a portrait one), and the real program in its session: the
program's spanned picture is what the shell shows, each monitor showing its own
page whole."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from PIL import Image

import shells as H
from shells import S

LANDSCAPE = (1920, 1080)
PORTRAIT = (1080, 1920)
SHELL_WAIT = 60
CALL_WAIT = 20
SHOT_WAIT = 30
# The overview's closing animation takes a quarter of a second.
OVERVIEW_ANIMATION = 1
# Left out at the top of the primary monitor, in logical pixels: the top bar
# and, as root, the shell's warning banner, which stays while the session
# sees no input.
TOP_STRIP = 120
# Mixed scales need Mutter's logical layout, where a monitor's place is in
# logical pixels; it is an experimental feature of Mutter.
LOGICAL_LAYOUT = "['scale-monitor-framebuffer']"
# The landscape monitor at this scale in the mixed layout.
MIXED_SCALE = 2.0
# ApplyMonitorsConfig's method: for this session, not written to monitors.xml.
TEMPORARY = 1
# What a listen code reads to.
LINK = r"^https://\S+#t=\d+$"
# A logical monitor in DisplayConfig's GetCurrentState, as gdbus prints it.
LOGICAL = re.compile(r"\((-?\d+), (-?\d+), ([\d.]+), (?:uint32 )?(\d+), (true|false), \[\('([^']*)'")


class GnomeShell:
    """gnome-shell --wayland --headless with its own session bus
    (dbus-run-session) and a stand-in system bus, private home and XDG
    folders."""

    def __init__(self, root, procs):
        self.root = root
        self.procs = procs
        home, runtime = os.path.join(root, "home"), os.path.join(root, "runtime")
        self.local = os.path.join(root, "local")
        self.data = os.path.join(self.local, S.DATA_NAME)
        for d in (home, runtime, self.local):
            os.makedirs(d, exist_ok=True)
        os.chmod(runtime, 0o700)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("DBUS_", "XDG_", "WAYLAND_", "GSETTINGS_")) and k not in ("DISPLAY", "XAUTHORITY")}
        env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CURRENT_DESKTOP": "GNOME",
            "XDG_SESSION_TYPE": "wayland",
            "LOCALAPPDATA": self.local,
            "NO_AT_BRIDGE": "1",
        })
        self.env = env
        self.bus_file = os.path.join(root, "session-bus")

    def start(self, logical_layout=False):
        system = os.path.join(self.root, "system_bus_socket")
        bus = self.procs.start("system-bus", ["dbus-daemon", "--session", "--nofork", "--print-address=1",
                                              "--address=unix:path=" + system], self.env,
                               stdout=subprocess.PIPE)
        if not bus.stdout.readline():
            raise AssertionError("the stand-in system bus did not start")
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + system
        # The shell's session bus is its own; its address is written down for
        # the program and the tools that join the session.
        script = ('printf "%%s\\n" "$DBUS_SESSION_BUS_ADDRESS" > "%s"; %s'
                  'exec gnome-shell --wayland --headless --virtual-monitor %dx%d --virtual-monitor %dx%d'
                  % (self.bus_file,
                     "gsettings set org.gnome.mutter experimental-features \"%s\"; " % LOGICAL_LAYOUT
                     if logical_layout else "",
                     *LANDSCAPE, *PORTRAIT))
        shell = self.procs.start("gnome-shell", ["dbus-run-session", "--", "sh", "-c", script], self.env)
        try:
            address = S.wait_for("the shell's session bus", lambda: self._read_bus(), SHELL_WAIT)
            self.env["DBUS_SESSION_BUS_ADDRESS"] = address
            socket = os.path.join(self.env["XDG_RUNTIME_DIR"], "wayland-0")
            S.wait_for("the shell's Wayland socket", lambda: os.path.exists(socket), SHELL_WAIT)
            self.env["WAYLAND_DISPLAY"] = "wayland-0"
            S.wait_for("the shell on the bus", lambda: self.call_ok("org.gnome.Shell", "/org/gnome/Shell",
                                                                    "org.freedesktop.DBus.Properties.Get",
                                                                    "org.gnome.Shell", "ShellVersion"),
                       SHELL_WAIT, 0.5)
        except (TimeoutError, RuntimeError) as e:
            raise AssertionError("GNOME Shell did not start (%s); exit %s; see %s" %
                                 (e, shell.poll(), os.path.join(self.procs.logs, "gnome-shell.log")))

    def _read_bus(self):
        try:
            with open(self.bus_file) as f:
                return f.read().strip()
        except OSError:
            return None

    def run(self, args, timeout=CALL_WAIT):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=timeout)

    def call(self, dest, path, method, *args):
        out = self.run(["gdbus", "call", "--session", "--dest", dest, "--object-path", path,
                        "--method", method, "--", *args])
        if out.returncode != 0:
            raise RuntimeError("%s %s: %s" % (dest, method, out.stderr.strip()))
        return out.stdout.strip()

    def call_ok(self, *args):
        try:
            return self.call(*args)
        except (RuntimeError, subprocess.TimeoutExpired):
            return None

    def display_state(self):
        return self.call("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                         "org.gnome.Mutter.DisplayConfig.GetCurrentState")

    def logical_monitors(self):
        """{connector: (x, y, scale, primary)} as the shell lays them out."""
        return {m.group(6): (int(m.group(1)), int(m.group(2)), float(m.group(3)), m.group(5) == "true")
                for m in LOGICAL.finditer(self.display_state())}

    def apply_layout(self, logical_monitors):
        """Lays the monitors out for this session only, as the display
        settings do: [(connector, mode, x, y, scale, primary)]."""
        serial = re.match(r"\(uint32 (\d+),", self.display_state()).group(1)
        config = "[%s]" % ", ".join("(%d, %d, %s, 0, %s, [('%s', '%s', {})])" % (
            x, y, repr(float(scale)), "true" if primary else "false", connector, mode)
            for connector, mode, x, y, scale, primary in logical_monitors)
        self.call("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                  "org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig", serial, str(TEMPORARY), config, "{}")

    def gsetting(self, key):
        return self.run(["gsettings", "get", "org.gnome.desktop.background", key]).stdout.strip()

    def leave_overview(self):
        """The shell opens the overview, which dims and shrinks the background,
        once its start-up is done (a moment after it answers on the bus); a
        user leaves it at once."""
        prop = ("org.gnome.Shell", "/org/gnome/Shell")
        if "true" not in self.call(*prop, "org.freedesktop.DBus.Properties.Get", "org.gnome.Shell", "OverviewActive"):
            return
        self.call(*prop, "org.freedesktop.DBus.Properties.Set", "org.gnome.Shell", "OverviewActive", "<false>")
        S.wait_for("the overview to close", lambda: "false" in self.call(
            *prop, "org.freedesktop.DBus.Properties.Get", "org.gnome.Shell", "OverviewActive"), CALL_WAIT, 0.5)
        time.sleep(OVERVIEW_ANIMATION)

    def screenshot(self, path):
        self.leave_overview()
        if os.path.exists(path):
            os.remove(path)
        out = self.run(["gnome-screenshot", "-f", path], timeout=SHOT_WAIT)
        if out.returncode != 0 or not os.path.exists(path):
            raise AssertionError("gnome-screenshot made no picture: %s" % out.stderr.strip())


class GnomeCase(S.Steps):
    """One shell for the class; logical_layout starts it with Mutter's
    logical layout."""
    logical_layout = False
    name = "gnome"

    @classmethod
    def setUpClass(cls):
        H.need("gnome-shell", "gnome-screenshot", "dbus-run-session", "dbus-daemon", "gdbus", "zbarimg")
        S.need_program(H.PROGRAM)
        cls.root = tempfile.mkdtemp(prefix="selvary-shells-")
        cls.procs = H.Processes(os.path.join(H.KEEP, cls.name))
        try:
            cls.shell = GnomeShell(cls.root, cls.procs)
            cls.shell.start(cls.logical_layout)
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.procs.close()
        shutil.rmtree(cls.root, ignore_errors=True)

    def start_program(self):
        """The downloaded program's first start: it installs itself and its
        installed copy runs on."""
        download = os.path.join(self.root, "Downloads", "selvary")
        os.makedirs(os.path.dirname(download), exist_ok=True)
        shutil.copy(H.PROGRAM, download)
        first = self.procs.start("selvary", [download], self.shell.env)
        self.assertEqual(first.wait(60), 0)

    def check_pages(self, key, files, shot_name):
        """The settings name the spanned picture, and a screenshot of the
        layout shows each monitor's own page on its rectangle."""
        shell = self.shell
        spanned = files[-1]
        self.assertEqual(shell.gsetting("picture-options"), "'spanned'")
        for k in ("picture-uri", "picture-uri-dark"):
            self.assertEqual(shell.gsetting(k), "'%s'" % S.file_uri(spanned), k)

        layout = shell.logical_monitors()
        program = H.monitors_of(key)
        # GDK names a virtual monitor by its model, the shell by its connector.
        self.assertEqual(sorted((x, y, s) for _, _, _, x, y, s in program),
                         sorted((x, y, s) for x, y, s, _ in layout.values()),
                         "the program's monitors against the shell's layout")
        shot = os.path.join(self.root, shot_name)
        right = max(x + w / s for _, w, _, x, _, s in program)

        def rect(x, y, w, h, s, factor):
            return (round(x * factor), round(y * factor), round(w / s * factor), round(h / s * factor))

        shell.screenshot(shot)
        with Image.open(shot) as im:
            factor = im.size[0] / right
        # Both virtual monitors have one name in GDK: each is called by its place.
        primary = ["%dx%d+%d+%d" % (w, h, x, y) for _, w, h, x, y, _ in program
                   if any(p and (x, y) == (lx, ly) for lx, ly, _, p in layout.values())]
        monitors = [("%dx%d+%d+%d" % (w, h, x, y), rect(x, y, w, h, s, factor), H.page_for(files, w, h))
                    for _, w, h, x, y, s in program]
        top = round(TOP_STRIP * factor)
        diffs = H.wait_shown(shell.screenshot, shot, monitors,
                             lambda name, r: (0, 0, r[2], top) if name in primary else None)
        kept = H.keep(shot, shot_name)
        type(self).shown = (kept, {n: (r, (w, h), sc) for (n, r, _), (_, w, h, _, _, sc) in zip(monitors, program)})
        type(self).spanned = spanned
        for name, r, page in monitors:
            self.assertLess(diffs[name], H.SAME_PAGE, "%s at %s should show %s (screenshot %s)"
                            % (name, r, page, kept))

    def read_codes(self, picture=None):
        """{monitor: (its scale, the link its listen code reads to, or None)}
        from the screen (or from `picture`, laid out as the screenshot is).
        Each is read at the monitor's own pixels (the screenshot is at the
        highest scale)."""
        shot, monitors = self.shown
        with Image.open(picture or shot) as im:
            # Each block of the screenshot's enlargement back to one pixel.
            return {n: (scale, H.decode(im.crop((r[0], r[1], r[0] + r[2], r[1] + r[3])).resize(size, Image.BOX)))
                    for n, (r, size, scale) in monitors.items()}

    def check_codes(self, picture=None):
        """Each monitor's page is whole and sharp enough: its listen code
        reads, to one link on every monitor."""
        codes = self.read_codes(picture)
        links = set(link for _, link in codes.values())
        self.assertEqual(len(links), 1, "%s (screenshot %s)" % (codes, self.shown[0]))
        self.assertRegex(links.pop() or "", LINK)


class TwoMonitors(GnomeCase):
    def test_1_each_monitor_shows_its_page(self):
        self.start_program()
        key, files = H.wait_set(self.shell.data, 2, "two monitors")
        sizes = []
        for f in files:
            with Image.open(f) as im:
                sizes.append(im.size)
        self.assertEqual(sorted(sizes[:-1]), sorted([LANDSCAPE, PORTRAIT]))
        self.check_pages(key, files, "gnome-two-monitors.png")

    def test_2_the_listen_code_reads_on_each_monitor(self):
        self.check_codes()


class MixedScales(GnomeCase):
    """The landscape monitor at scale 2, the portrait one at 1 beside it (in
    logical pixels): the shell's screenshot is at the highest scale, so each
    monitor's rectangle there is its page at that scale."""
    logical_layout = True
    name = "gnome-mixed"

    def test_1_each_monitor_shows_its_page(self):
        self.shell.apply_layout([("Meta-0", "%dx%d@60.000" % LANDSCAPE, 0, 0, MIXED_SCALE, True),
                                 ("Meta-1", "%dx%d@60.000" % PORTRAIT, int(LANDSCAPE[0] / MIXED_SCALE), 0, 1, False)])
        self.assertEqual(sorted(self.shell.logical_monitors().values()),
                         [(0, 0, MIXED_SCALE, True), (int(LANDSCAPE[0] / MIXED_SCALE), 0, 1.0, False)])
        self.start_program()
        key, files = H.wait_set(self.shell.data, 2, "two monitors at scales 2 and 1")
        self.check_pages(key, files, "gnome-mixed-scales.png")

    # The spanned picture is drawn at the highest scale: the scale-1
    # monitor's page is in it doubled, pixel for pixel, so that halved again
    # it is the page. Smoothed when doubled, its listen code no longer read.
    def test_2_the_spanned_picture_gives_each_monitor_a_code_that_reads(self):
        self.check_codes(self.spanned)

    # What the shell shows is another matter, not seen here: the screenshot
    # of a mixed layout is made at the highest scale, and the shell enlarges
    # the scale-1 monitor into it with smoothing of its own (the code there is
    # softer than in the spanned picture), so the monitor's own pixels cannot
    # be told from it. In the screenshot the scale-2 monitor's code reads and
    # the scale-1 monitor's does not; should the latter read one day, this
    # fails and says so.
    def test_3_in_the_screenshot_only_the_scale_2_monitors_code_reads(self):
        codes = self.read_codes()
        by_scale = {scale: link for scale, link in codes.values()}
        self.assertEqual(sorted(by_scale), [1.0, MIXED_SCALE], codes)
        self.assertRegex(by_scale[MIXED_SCALE] or "", LINK, "the scale-2 monitor's code (%s)" % self.shown[0])
        self.assertIsNone(by_scale[1.0], "the scale-1 monitor's code reads in the screenshot now: "
                          "this check and the note above are out of date (%s)" % self.shown[0])


if __name__ == "__main__":
    unittest.main()
