"""Several monitors on a real X server: Xorg's dummy driver gives real RandR
outputs that GDK sees as monitors (Xvfb has one output only). The program on
GNOME (GSettings, keyfile backend) draws one page per monitor size and one
spanned picture of the layout, and follows a monitor that is unplugged and
plugged back.
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image

import session as S
from missing import missing

BUILD = os.environ.get("SELVARY_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
PROGRAM = os.path.abspath(os.path.join(BUILD, "selvary"))
XORG = "/usr/lib/xorg/Xorg"
DUMMY = "/usr/lib/xorg/modules/drivers/dummy_drv.so"
RENDER_WAIT = 150
# The page's ground colour, around the pages of the spanned picture.
GROUND = (0x2A, 0x25, 0x22)
LANDSCAPE = ("DUMMY0", 1920, 1080, 0, 0)
PORTRAIT = ("DUMMY1", 1080, 1920, 1920, 0)
PORTRAIT_MODE = "1080x1920_sv"
XORG_CONF = """\
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 3000 1920
  EndSubSection
EndSection
"""


class XorgSession(S.Session):
    """A Session whose X server is Xorg with the dummy driver."""

    def _start(self, width, height, own_bus):
        super()._start(width, height, own_bus)
        self.xvfb.terminate()
        self.xvfb.wait(5)
        folder = os.path.join(self.root, "xorg")
        os.makedirs(folder)
        with open(os.path.join(folder, "xorg.conf"), "w") as f:
            f.write(XORG_CONF)
        r, w = os.pipe()
        self.xvfb = subprocess.Popen(
            [XORG, "-displayfd", str(w), "-config", os.path.join(folder, "xorg.conf"), "-configdir", folder,
             "-logfile", os.path.join(folder, "xorg.log"), "-nolisten", "tcp", "-noreset"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xorg did not start")
        self.display = ":" + number
        self.env["DISPLAY"] = self.display

    def xrandr(self, *args):
        self.run(["xrandr", *args], check=True)

    def plug_portrait(self):
        self.xrandr("--output", LANDSCAPE[0], "--mode", "%dx%d" % LANDSCAPE[1:3], "--pos", "0x0",
                    "--output", PORTRAIT[0], "--mode", PORTRAIT_MODE, "--pos", "%dx%d" % PORTRAIT[3:5])
        self.probe_outputs()

    def unplug_portrait(self):
        self.xrandr("--output", PORTRAIT[0], "--off")
        self.probe_outputs()

    def probe_outputs(self):
        # The dummy driver tells an output it turned on as connected only
        # once the outputs are probed, as a desktop's display settings do
        # after a change; until then GDK counts no monitor for it.
        self.xrandr("--query")


def layout_key(*monitors):
    if len(monitors) == 1:
        return "%s|%dx%d" % (S.today_ist(), monitors[0][1], monitors[0][2])
    return S.today_ist() + "|" + ",".join("%dx%d+%d+%d=%s" % (w, h, x, y, name) for name, w, h, x, y in monitors)


def pictures(s):
    """Every picture of the program in the data folder, sets included."""
    return sorted(os.path.join(s.data, n) for n in os.listdir(s.data) if re.fullmatch(r"quote-\d+(-\d+)?\.jpg", n))


def decode(image):
    """The text of the QR code in a picture, read by zbar; None when none reads."""
    with tempfile.NamedTemporaryFile(suffix=".png") as f:
        image.save(f.name)
        out = subprocess.run(["zbarimg", "--quiet", "--raw", f.name], capture_output=True, text=True)
    return out.stdout.strip() or None


class TwoMonitors(S.Steps):
    @classmethod
    def setUpClass(cls):
        S.need_program(PROGRAM)
        for path in (XORG, DUMMY):
            if not os.path.exists(path):
                missing(path + " (packages xserver-xorg-core, xserver-xorg-video-dummy)")
        s = cls.s = XorgSession(own_bus=True)
        s.env["XDG_CURRENT_DESKTOP"] = "GNOME"
        s.xrandr("--newmode", PORTRAIT_MODE, "60", "1080", "1088", "1096", "1104", "1920", "1921", "1922", "1923")
        s.xrandr("--addmode", PORTRAIT[0], PORTRAIT_MODE)
        s.plug_portrait()
        cls.pid = None
        cls.files = []

    @classmethod
    def tearDownClass(cls):
        S.end_left_over(cls.pid)
        cls.s.close()

    def wait_set(self, key, count, before=()):
        def probe():
            text = self.s.showing()
            if not text:
                return None
            lines = text.split("\n")
            return lines if lines[0] == key and len(lines) == count + 1 and lines[1:] != list(before) else None
        try:
            return S.wait_for("the pictures of %s" % key, probe, RENDER_WAIT, 0.3)[1:]
        except TimeoutError:
            self.fail("no pictures of %s; showing.txt says %r" % (key, self.s.showing()))

    def test_1_a_page_per_monitor_and_one_spanned_picture(self):
        s = self.s
        download = os.path.join(s.root, "Downloads", "selvary")
        os.makedirs(os.path.dirname(download))
        shutil.copy(PROGRAM, download)
        self.assertEqual(s.start(download).wait(30), 0)
        TwoMonitors.pid = S.wait_for("the installed copy", lambda: S.running_from(s.installed), 15)[0]
        landscape, portrait, spanned = TwoMonitors.files = self.wait_set(layout_key(LANDSCAPE, PORTRAIT), 3)
        for path, size in ((landscape, (1920, 1080)), (portrait, (1080, 1920)), (spanned, (3000, 1920))):
            with Image.open(path) as im:
                self.assertEqual(im.size, size, path)
        self.assertEqual(s.gsetting("picture-options"), "'spanned'")
        self.assertEqual(s.gsetting("picture-uri"), "'%s'" % S.file_uri(spanned))

        with Image.open(spanned) as im:
            im = im.convert("RGB")
            # Each monitor's rectangle holds that monitor's own page, whole:
            # the picture drawn for it, pixel for pixel (JPEG aside).
            for (name, w, h, x, y), own in ((LANDSCAPE, landscape), (PORTRAIT, portrait)):
                part = im.crop((x, y, x + w, y + h))
                with Image.open(own) as page:
                    a, b = part.convert("L"), page.convert("L")
                    diff = sum(abs(p - q) for p, q in zip(a.getdata(), b.getdata())) / (w * h)
                self.assertLess(diff, 4, name)
                # The listen code reads on each monitor, to the same link.
                self.assertRegex(decode(part) or "", r"^https://\S+#t=\d+$", name)
                # The ground colour at the rectangle's corners.
                for cx, cy in ((x + 2, y + 2), (x + w - 3, y + h - 3)):
                    self.assertTrue(all(abs(c - g) <= 12 for c, g in zip(im.getpixel((cx, cy)), GROUND)),
                                    (name, cx, cy, im.getpixel((cx, cy))))
            self.assertEqual(decode(im.crop((0, 0, 1920, 1080))), decode(im.crop((1920, 0, 3000, 1920))))
            # Below the landscape monitor no monitor shows anything: ground.
            self.assertTrue(all(abs(c - g) <= 12 for c, g in zip(im.getpixel((960, 1500)), GROUND)))

    def test_2_unplugged_the_one_monitor_picture_as_before(self):
        s = self.s
        before = TwoMonitors.files
        s.unplug_portrait()
        (single,) = TwoMonitors.files = self.wait_set(layout_key(LANDSCAPE), 1)
        with Image.open(single) as im:
            self.assertEqual(im.size, (1920, 1080))
        self.assertEqual(s.gsetting("picture-options"), "'zoom'")
        self.assertEqual(s.gsetting("picture-uri"), "'%s'" % S.file_uri(single))
        # A picture made in the same second as one before it has its name
        # and replaced it; every other old one goes.
        gone = [p for p in before if p != single]
        S.wait_for("the old set to be deleted", lambda: not any(os.path.exists(p) for p in gone), 10)
        self.assertEqual(pictures(s), [single])

    def test_3_plugged_back_a_new_set(self):
        s = self.s
        before = TwoMonitors.files
        s.plug_portrait()
        files = TwoMonitors.files = self.wait_set(layout_key(LANDSCAPE, PORTRAIT), 3)
        self.assertEqual(s.gsetting("picture-options"), "'spanned'")
        self.assertEqual(s.gsetting("picture-uri"), "'%s'" % S.file_uri(files[2]))
        gone = [p for p in before if p not in files]
        S.wait_for("the single picture to be deleted", lambda: not any(os.path.exists(p) for p in gone), 10)
        self.assertEqual(pictures(s), sorted(files))


if __name__ == "__main__":
    unittest.main()
