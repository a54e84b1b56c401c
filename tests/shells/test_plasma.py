"""The real KDE Plasma 5 on X11 with two screens (Xorg's dummy driver: a
landscape output and a portrait one beside it), kwin_x11 and plasmashell, and
the real program in that session: each desktop containment gets the page of
its own screen, and the screen shows it whole."""

import os
import re
import shutil
import subprocess
import unittest

from PIL import Image

import shells as H
from shells import S
from test_monitors import DUMMY, LANDSCAPE, PORTRAIT, PORTRAIT_MODE, XORG, XorgSession

SHELL_WAIT = 90
CALL_WAIT = 20
# Left out along the bottom of each screen: Plasma's panel (44 pixels high on
# the first screen).
PANEL = 80
# Each desktop: its screen, that screen's geometry and its wallpaper, one a line.
READ_DESKTOPS = r"""
desktops().forEach(function (d) {
  var g = screenGeometry(d.screen);
  d.currentConfigGroup = ["Wallpaper", "org.kde.image", "General"];
  print("desktop " + d.screen + " " + g.x + " " + g.y + " " + g.width + " " + g.height + " " +
        d.wallpaperPlugin + " " + d.readConfig("FillMode") + " " + d.readConfig("Image") + "\n");
});
"""
DESKTOP = re.compile(r"desktop (-?\d+) (-?\d+) (-?\d+) (\d+) (\d+) (\S+) (\S*) (.*)")


class Plasma(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        H.need("kwin_x11", "plasmashell", "import", "xrandr", "xprop", "gdbus", "zbarimg", XORG, DUMMY)
        S.need_program(H.PROGRAM)
        cls.procs = H.Processes(os.path.join(H.KEEP, "plasma"))
        cls.s = None
        try:
            s = cls.s = XorgSession(own_bus=True)
            s.env.update({"XDG_CURRENT_DESKTOP": "KDE", "KDE_FULL_SESSION": "true", "KDE_SESSION_VERSION": "5",
                          "XDG_SESSION_TYPE": "x11", "QT_QPA_PLATFORM": "xcb", "DESKTOP_SESSION": "plasma"})
            s.env.pop("GSETTINGS_BACKEND", None)
            s.xrandr("--newmode", PORTRAIT_MODE, "60", "1080", "1088", "1096", "1104",
                     "1920", "1921", "1922", "1923")
            s.xrandr("--addmode", PORTRAIT[0], PORTRAIT_MODE)
            s.plug_portrait()
            cls.start_plasma()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.procs.close()
        if cls.s:
            cls.s.close()

    @classmethod
    def start_plasma(cls):
        s = cls.s
        # Services the bus starts (kactivitymanagerd, without which plasmashell
        # loads no desktop) get the session's display and folders, as Plasma's
        # own start-up hands them over.
        s.run(["dbus-update-activation-environment", "--all"], check=True, timeout=CALL_WAIT)
        kwin = cls.procs.start("kwin_x11", ["kwin_x11", "--replace"], s.env)
        try:
            S.wait_for("kwin to manage the screen", lambda: "window id" in s.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]).stdout, SHELL_WAIT, 0.5)
        except TimeoutError as e:
            raise AssertionError("kwin_x11 did not start (%s); exit %s; see %s/kwin_x11.log"
                                 % (e, kwin.poll(), cls.procs.logs))
        shell = cls.procs.start("plasmashell", ["plasmashell", "--no-respawn"], s.env)
        try:
            S.wait_for("plasmashell's two desktops", lambda: len(cls.desktops_or_none() or []) == 2,
                       SHELL_WAIT, 1)
        except TimeoutError as e:
            raise AssertionError("plasmashell did not start with two desktops (%s); exit %s; it says %r; see %s"
                                 % (e, shell.poll(), cls.desktops_or_none(),
                                    os.path.join(cls.procs.logs, "plasmashell.log")))

    @classmethod
    def evaluate(cls, script):
        # As GVariant text: gdbus would otherwise try to read the script as one.
        literal = "'%s'" % script.replace("\\", "\\\\").replace("'", "\\'").replace("\n", "\\n")
        out = cls.s.run(["gdbus", "call", "--session", "--dest", "org.kde.plasmashell", "--object-path",
                         "/PlasmaShell", "--method", "org.kde.PlasmaShell.evaluateScript", literal],
                        timeout=CALL_WAIT)
        if out.returncode != 0:
            raise RuntimeError(out.stderr.strip())
        # gdbus prints ('text',) with the text's escapes.
        return out.stdout.encode().decode("unicode_escape")

    @classmethod
    def desktops_or_none(cls):
        try:
            return cls.desktops()
        except (RuntimeError, subprocess.TimeoutExpired):
            return None

    @classmethod
    def desktops(cls):
        """[(screen, (x, y, w, h), plugin, fill mode, image)] from plasmashell."""
        return [(int(m.group(1)), tuple(int(m.group(i)) for i in range(2, 6)), m.group(6), m.group(7),
                 m.group(8).strip())
                for m in DESKTOP.finditer(cls.evaluate(READ_DESKTOPS))]

    def test_each_screen_shows_its_page(self):
        s = self.s
        download = os.path.join(s.root, "Downloads", "selvary")
        os.makedirs(os.path.dirname(download), exist_ok=True)
        shutil.copy(H.PROGRAM, download)
        first = self.procs.start("selvary", [download], s.env)
        self.assertEqual(first.wait(60), 0)
        key, files = H.wait_set(s.data, 2, "two screens")
        program = H.monitors_of(key)
        self.assertEqual(sorted((n, w, h, x, y) for n, w, h, x, y, _ in program), sorted([LANDSCAPE, PORTRAIT]))

        # plasmashell's own account of each desktop: the page drawn for the
        # size of the screen it stands on.
        want = {(x, y, w, h): S.file_uri(H.page_for(files, w, h)) for _, w, h, x, y, _ in program}
        S.wait_for("plasmashell to hold the pictures", lambda: sorted(
            (g, img) for _, g, _, _, img in self.desktops()) == sorted(want.items()), CALL_WAIT, 1)
        for screen, geometry, plugin, fill, image in self.desktops():
            self.assertEqual((plugin, fill, image), ("org.kde.image", "2", want[geometry]), screen)

        shot = os.path.join(s.root, "plasma-two-screens.png")
        monitors = [(n, (x, y, w, h), H.page_for(files, w, h)) for n, w, h, x, y, _ in program]
        diffs = H.wait_shown(s.screenshot, shot, monitors, lambda name, r: (0, r[3] - PANEL, r[2], PANEL))
        kept = H.keep(shot, "plasma-two-screens.png")
        for name, r, page in monitors:
            self.assertLess(diffs[name], H.SAME_PAGE, "%s at %s should show %s (screenshot %s)"
                            % (name, r, page, kept))
        with Image.open(shot) as im:
            codes = {n: H.decode(im.crop((r[0], r[1], r[0] + r[2], r[1] + r[3]))) for n, r, _ in monitors}
        links = set(codes.values())
        self.assertEqual(len(links), 1, codes)
        self.assertRegex(links.pop() or "", r"^https://\S+#t=\d+$")


if __name__ == "__main__":
    unittest.main()
