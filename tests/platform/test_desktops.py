"""The wallpaper setter on every desktop family, against each desktop's own
settings store or running component, in a private session: a session bus of
its own (dbus-daemon), Xvfb or headless sway, temporary folders. The setter
runs through wallpaper_probe; the picture lives under a folder whose path
holds spaces, quotes, a backslash and non-ASCII letters, and every store must
hold it intact.

usage: /usr/bin/python3 test_desktops.py BUILD_DIR [unittest args]
"""

import json
import os
import pwd
import shutil
import signal
import subprocess
import sys
import time
import unittest
import urllib.parse

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import session as S  # noqa: E402

BUILD = os.path.abspath(sys.argv.pop(1)) if __name__ == "__main__" else os.environ["SELVARY_BUILD"]
PROBE = os.path.join(BUILD, "wallpaper_probe")
WIDTH, HEIGHT = 1280, 720
# The picture's colour, unlike any desktop's default background.
COLOUR = (212, 40, 150)
# Two monitors' pictures.
LEFT, RIGHT = (220, 60, 30), (30, 90, 220)
# An unprivileged user for sway, which refuses to run as root.
SWAY_USER = "selvary-sway"
SANITIZER_OPTIONS = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")
# How long a shown set of pictures must stay as it is.
STEADY_WAIT = 15


def gvariant_string(text):
    """The value of a GVariant text string literal ('…' or "…")."""
    text = text.strip()
    quote, body, out, i = text[0], text[1:-1], [], 0
    assert quote in "'\"" and text[-1] == quote, text
    while i < len(body):
        c = body[i]
        if c == "\\":
            n = body[i + 1]
            if n == "u":
                out.append(chr(int(body[i + 2 : i + 6], 16)))
                i += 6
                continue
            out.append({"n": "\n", "t": "\t"}.get(n, n))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def dconf_dump(env, folder):
    out = subprocess.run(["dconf", "dump", folder], env=env, capture_output=True, text=True, check=True).stdout
    keys = {}
    for line in out.splitlines():
        if "=" in line and not line.startswith("["):
            name, value = line.split("=", 1)
            keys[name] = value
    return keys


def pixel_near(png, xy, colour, tolerance=12):
    with Image.open(png) as im:
        got = im.convert("RGB").getpixel(xy)
    return all(abs(a - b) <= tolerance for a, b in zip(got, colour)), got


class Private:
    """Temporary folders, a session bus and the processes of one case."""

    def __init__(self):
        self.root = S.homes.make_root("desk-")
        os.chmod(self.root, 0o755)
        self.procs = []
        # What runs the setter as the desktop's own user, when that is not us.
        self.as_desktop_user = []
        home = os.path.join(self.root, "home", "o'brien")
        self.folder = os.path.join(home, 'José "quotes" \\ $HOME x', "Venrald Selvary")
        os.makedirs(self.folder)
        for d in ("config", "runtime", "data", "cache"):
            os.makedirs(os.path.join(self.root, d))
        os.chmod(os.path.join(self.root, "runtime"), 0o700)
        self.env = {
            "PATH": os.environ["PATH"],
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(self.root, "config"),
            "XDG_DATA_HOME": os.path.join(self.root, "data"),
            "XDG_CACHE_HOME": os.path.join(self.root, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.root, "runtime"),
            "XDG_DATA_DIRS": "/usr/local/share:/usr/share",
            "LANG": "C.UTF-8",
            "NO_AT_BRIDGE": "1",
            # A sanitizer build's options (its suppressions among them) reach
            # the program: without them a known false report ends it.
            **{k: v for k, v in os.environ.items() if k in SANITIZER_OPTIONS},
        }

    def picture(self, n=1, colour=COLOUR, size=(WIDTH, HEIGHT)):
        path = os.path.join(self.folder, "quote-%d.jpg" % n)
        Image.new("RGB", size, colour).save(path, quality=95)
        return path

    def start(self, args, env=None, desktop_user=False, **kw):
        """Starts a process of the case; desktop_user: as the desktop's user."""
        prefix = self.as_desktop_user if desktop_user else []
        p = subprocess.Popen(prefix + args, env=env or self.env, start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def bus(self, desktop_user=False):
        p = self.start(S.bus.daemon_command(), stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, text=True, desktop_user=desktop_user)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = p.stdout.readline().strip()

    def xvfb(self):
        r, w = os.pipe()
        self.start(["Xvfb", "-displayfd", str(w), "-screen", "0", "%dx%dx24" % (WIDTH, HEIGHT), "-nolisten", "tcp"],
                   pass_fds=(w,), stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            self.env["DISPLAY"] = ":" + f.readline().strip()

    def sway(self, config, outputs=1):
        """Headless sway with its software renderer and that many outputs, as
        the desktop user (sway refuses root). Sets SWAYSOCK and WAYLAND_DISPLAY
        for what runs in it."""
        runtime = os.path.join(self.root, "sway-runtime")
        os.makedirs(runtime)
        prefix = self.use_desktop_user()
        os.chmod(runtime, 0o700)
        conf = os.path.join(self.root, "sway.conf")
        with open(conf, "w") as f:
            f.write(config)
        env = {"PATH": os.environ["PATH"], "HOME": self.root, "XDG_RUNTIME_DIR": runtime, "LANG": "C.UTF-8",
               "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman",
               "WLR_HEADLESS_OUTPUTS": str(outputs)}
        # Started in its runtime folder, where it may write: a command that
        # reached sway's shell expansion would leave its mark there.
        self.start(prefix + ["sway", "-c", conf], env=env, cwd=runtime, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
        socket = S.wait_for("sway's socket", lambda: [n for n in os.listdir(runtime) if n.startswith("sway-ipc.")], 20)
        S.wait_for("sway's display", lambda: os.path.exists(os.path.join(runtime, "wayland-1")), 20)
        self.env.update(SWAYSOCK=os.path.join(runtime, socket[0]), WAYLAND_DISPLAY="wayland-1",
                        XDG_RUNTIME_DIR=runtime)

    def use_desktop_user(self):
        """From now on, the setter runs as an unprivileged desktop user when
        we are root (the user is made when missing), and what the case made
        so far is theirs; returns the prefix that runs a command as them."""
        if os.getuid() != 0:
            return []
        try:
            user = pwd.getpwnam(SWAY_USER)
        except KeyError:
            subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", SWAY_USER],
                           check=True)
            user = pwd.getpwnam(SWAY_USER)
        for d, _, files in os.walk(self.root):
            for n in [d] + [os.path.join(d, f) for f in files]:
                os.chown(n, user.pw_uid, user.pw_gid)
        self.as_desktop_user = ["setpriv", "--reuid=%d" % user.pw_uid, "--regid=%d" % user.pw_gid,
                                "--clear-groups"]
        return self.as_desktop_user

    def service(self, args, desktop_user=False):
        """Starts a stand-in service and waits until it owns its name."""
        return S.expect_ready(self.start(args, stdout=subprocess.PIPE, text=True, desktop_user=desktop_user))

    def plasmashell(self, desktops, desktop_user=False, screens=None):
        """The stand-in plasmashell, its scripts run in V8 against a model of
        plasmashell's objects with that many desktops; returns where the last
        script and the desktops' state are written."""
        record, state = os.path.join(self.root, "script.js"), os.path.join(self.root, "desktops.json")
        self.service([os.path.join(BUILD, "fake_plasmashell"), record, shutil.which("node"),
                      os.path.join(HERE, "plasma_desktops.mjs"), state, str(desktops)] + ([screens] if screens else []),
                     desktop_user=desktop_user)
        return record, state

    def probe(self, *args, env=None):
        """Runs the setter, as the desktop's user (sway's, when we are root):
        the program and its desktop share one user."""
        out = subprocess.run(self.as_desktop_user + [PROBE, *args], env=env or self.env, capture_output=True,
                             text=True, timeout=120)
        if out.returncode != 0:
            raise RuntimeError("probe ended with %d: %s" % (out.returncode, out.stderr))
        return [line.split("\t") for line in out.stdout.splitlines()]

    def close(self):
        for p in reversed(self.procs):
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for p in reversed(self.procs):
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()
            if p.stdout:
                p.stdout.close()
        shutil.rmtree(self.root, ignore_errors=True)


class DesktopTable(unittest.TestCase):
    def setUp(self):
        self.s = Private()
        self.addCleanup(self.s.close)

    def assertUri(self, uri, path):
        # Percent-encoded where a URI is wanted, naming the same file.
        self.assertTrue(uri.startswith("file:///"), uri)
        self.assertTrue(uri.isascii() and " " not in uri and '"' not in uri and "\\" not in uri, uri)
        self.assertEqual(urllib.parse.unquote(uri[len("file://"):]), path)

    def assertApplied(self, results, desktop):
        self.assertEqual(results, [["1", desktop, ""]])

    # GNOME-family keys on real dconf, read back with dconf dump.
    def test_gnome_on_dconf(self):
        s = self.s
        s.bus()
        s.env.update(XDG_CURRENT_DESKTOP="ubuntu:GNOME", GSETTINGS_BACKEND="dconf")
        subprocess.run(["gsettings", "set", "org.gnome.desktop.background", "picture-options", "'centered'"],
                       env=s.env, check=True)
        path = s.picture()
        self.assertApplied(s.probe(path), "GNOME")
        bg = dconf_dump(s.env, "/org/gnome/desktop/background/")
        lock = dconf_dump(s.env, "/org/gnome/desktop/screensaver/")
        self.assertEqual(gvariant_string(bg["picture-options"]), "zoom")
        self.assertUri(gvariant_string(bg["picture-uri"]), path)
        self.assertUri(gvariant_string(bg["picture-uri-dark"]), path)
        self.assertUri(gvariant_string(lock["picture-uri"]), path)
        self.report("GNOME", bg, lock)

    def test_cinnamon_on_dconf(self):
        s = self.s
        s.bus()
        s.env.update(XDG_CURRENT_DESKTOP="X-Cinnamon", GSETTINGS_BACKEND="dconf")
        path = s.picture()
        self.assertApplied(s.probe(path), "Cinnamon")
        bg = dconf_dump(s.env, "/org/cinnamon/desktop/background/")
        self.assertEqual(gvariant_string(bg["picture-options"]), "zoom")
        self.assertUri(gvariant_string(bg["picture-uri"]), path)
        self.report("Cinnamon", bg)

    # MATE wants a plain path; on the keyfile backend, read back with gsettings.
    def test_mate_on_keyfile(self):
        s = self.s
        s.env.update(DESKTOP_SESSION="mate", GSETTINGS_BACKEND="keyfile")
        path = s.picture()
        self.assertApplied(s.probe(path), "MATE")

        def get(key):
            return subprocess.run(["gsettings", "get", "org.mate.background", key], env=s.env,
                                  capture_output=True, text=True, check=True).stdout
        self.assertEqual(gvariant_string(get("picture-filename")), path)
        self.assertEqual(gvariant_string(get("picture-options")), "zoom")
        self.report("MATE", {"picture-filename": get("picture-filename").strip()})

    def xfconf(self):
        out = subprocess.run(["xfconf-query", "-c", "xfce4-desktop", "-l", "-v"], env=self.s.env,
                             capture_output=True, text=True, check=True).stdout
        props = {}
        for line in out.splitlines():
            name, _, value = line.partition(" ")
            props[name] = value.strip()
        return props

    # Real xfconfd (started by the bus on demand). With no backdrop yet, the
    # one of the current monitor is made; existing ones are all changed.
    def test_xfce_xfconf(self):
        s = self.s
        s.bus()
        s.xvfb()
        s.env.update(XDG_CURRENT_DESKTOP="XFCE")
        path = s.picture()
        self.assertApplied(s.probe(path), "Xfce")
        fresh = self.xfconf()
        self.assertEqual(fresh.get("/backdrop/screen0/monitorscreen/workspace0/last-image"), path)
        self.assertEqual(fresh.get("/backdrop/screen0/monitorscreen/workspace0/image-style"), "5")

        existing = ["/backdrop/screen0/monitorHDMI-1/workspace0", "/backdrop/screen0/monitorHDMI-1/workspace1",
                    "/backdrop/screen0/monitor0/workspace3"]
        for base in existing:
            subprocess.run(["xfconf-query", "-c", "xfce4-desktop", "-p", base + "/last-image", "-n", "-t", "string",
                            "-s", "/usr/share/backgrounds/old.png"], env=s.env, check=True)
        path2 = s.picture(2)
        self.assertApplied(s.probe(path2), "Xfce")
        props = self.xfconf()
        for base in existing + ["/backdrop/screen0/monitorscreen/workspace0"]:
            self.assertEqual(props.get(base + "/last-image"), path2, base)
            self.assertEqual(props.get(base + "/image-style"), "5", base)
        self.report("Xfce", {k: v for k, v in props.items() if k.endswith("last-image")})

    # Once, the real xfdesktop draws the picture on the root window.
    def test_xfce_xfdesktop_shows_it(self):
        s = self.s
        s.bus()
        s.xvfb()
        s.env.update(XDG_CURRENT_DESKTOP="XFCE")
        s.start(["xfdesktop", "--disable-wm-check"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shot = os.path.join(s.root, "xfdesktop.png")

        def root_has(colour):
            subprocess.run(["import", "-window", "root", shot], env=s.env, capture_output=True)
            return os.path.exists(shot) and pixel_near(shot, (WIDTH // 2, HEIGHT // 2), colour)[0]
        # xfdesktop writes its own default backdrop once it is up; a change
        # made before that would be overwritten, so that is waited for.
        S.wait_for("xfdesktop's default backdrop", lambda: any(
            k.endswith("last-image") for k in self.xfconf()), timeout=40, step=0.5)
        path = s.picture()
        self.assertApplied(s.probe(path), "Xfce")
        S.wait_for("xfdesktop to show the picture", lambda: root_has(COLOUR), timeout=40, step=0.5)
        keep = os.environ.get("SELVARY_SHOTS")
        if keep:
            shutil.copy(shot, os.path.join(keep, "xfdesktop.png"))

    # plasmashell's scripting service stood in for by fake_plasmashell; the
    # script it gets runs in V8 against a model of plasmashell's objects.
    def test_kde_script(self):
        s = self.s
        s.bus()
        s.env.update(XDG_CURRENT_DESKTOP="KDE")
        record, state = s.plasmashell(2)
        lockrc = os.path.join(s.env["XDG_CONFIG_HOME"], "kscreenlockerrc")
        with open(lockrc, "w") as f:
            f.write("[Daemon]\nTimeout=5\n\n[Greeter][Wallpaper][org.kde.image][General]\n"
                    "Image=file:///old.png\nPreviewImage=file:///old.png\n")
        path = s.picture()
        self.assertApplied(s.probe(path), "KDE Plasma")
        with open(record, encoding="utf-8") as f:
            script = f.read()
        # Non-ASCII never reaches the script raw.
        self.assertTrue(script.isascii())
        with open(state) as f:
            desktops = json.load(f)
        self.assertEqual(len(desktops), 2)
        for d in desktops:
            self.assertEqual(d["plugin"], "org.kde.image")
            self.assertUri(d["config"]["Wallpaper/org.kde.image/General/Image"], path)
            self.assertEqual(d["config"]["Wallpaper/org.kde.image/General/FillMode"], 2)
        with open(lockrc, encoding="utf-8") as f:
            lock = f.read()
        # Only the picture changed; the rest of the user's file stays.
        image = lock.split("\nImage=")[1].split("\n")[0]
        self.assertEqual(lock, "[Daemon]\nTimeout=5\n\n[Greeter][Wallpaper][org.kde.image][General]\n"
                               "Image=%s\nPreviewImage=file:///old.png\n" % image)
        self.assertUri(image, path)
        self.report("KDE Plasma", desktops[0]["config"], {"kscreenlockerrc": lock.strip()})

    # The user's kscreenlockerrc: one that cannot be read is left as it is
    # (its other settings are not lost), and one that is a link (a dotfiles
    # checkout) stays a link, its target written.
    def test_kde_lock_screen_file_is_kept(self):
        s = self.s
        lockrc = os.path.join(s.env["XDG_CONFIG_HOME"], "kscreenlockerrc")
        dotfiles = os.path.join(s.root, "dotfiles")
        os.makedirs(dotfiles)
        user_settings = "[Daemon]\nAutolock=false\nTimeout=42\n"
        with open(lockrc, "w") as f:
            f.write(user_settings)
        with open(os.path.join(dotfiles, "kscreenlockerrc"), "w") as f:
            f.write(user_settings)
        s.use_desktop_user()
        s.bus(desktop_user=True)
        s.env.update(XDG_CURRENT_DESKTOP="KDE")
        s.plasmashell(1, desktop_user=True)

        os.chmod(lockrc, 0)
        path = s.picture()
        [[applied, desktop, reason]] = s.probe(path)
        self.assertEqual((applied, desktop), ("1", "KDE Plasma"))
        self.assertIn("the lock screen keeps its picture: kscreenlockerrc cannot be read", reason)
        with open(lockrc) as f:
            self.assertEqual(f.read(), user_settings)

        os.unlink(lockrc)
        os.symlink("../dotfiles/kscreenlockerrc", lockrc)
        self.assertApplied(s.probe(path), "KDE Plasma")
        self.assertEqual(os.readlink(lockrc), "../dotfiles/kscreenlockerrc")
        with open(lockrc, encoding="utf-8") as f:
            lock = f.read()
        self.assertTrue(lock.startswith(user_settings + "\n[Greeter][Wallpaper][org.kde.image][General]\nImage="),
                        lock)
        self.assertUri(lock.split("\nImage=")[1].split("\n")[0], path)
        self.assertEqual(os.listdir(dotfiles), ["kscreenlockerrc"])

    def test_kde_without_desktops_is_not_applied(self):
        s = self.s
        s.bus()
        s.env.update(KDE_FULL_SESSION="true")
        s.plasmashell(0)
        [[applied, desktop, reason]] = s.probe(s.picture())
        self.assertEqual((applied, desktop), ("0", "KDE Plasma"))
        self.assertIn("no desktop", reason)

    # The real pcmanfm-qt draws the desktop under Xvfb.
    def test_lxqt_pcmanfm_qt(self):
        s = self.s
        s.bus()
        s.xvfb()
        s.env.update(XDG_CURRENT_DESKTOP="LXQt", QT_QPA_PLATFORM="xcb")
        # Without the desktop running, pcmanfm-qt exits with success and shows nothing.
        [[applied, desktop, reason]] = s.probe(s.picture(9))
        self.assertEqual((applied, desktop, reason), ("0", "LXQt", "pcmanfm-qt is not running"))
        s.start(["pcmanfm-qt", "--desktop"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shot = os.path.join(s.root, "lxqt.png")

        def root_has(colour):
            # Centre and corner: a picture of half the screen's size fills it.
            subprocess.run(["import", "-window", "root", shot], env=s.env, capture_output=True)
            return os.path.exists(shot) and all(pixel_near(shot, xy, colour)[0]
                                                for xy in ((WIDTH // 2, HEIGHT // 2), (4, 4)))
        S.wait_for("pcmanfm-qt to own its name", lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.ListNames"], env=s.env, capture_output=True,
            text=True).stdout.find("pcmanfm") >= 0, timeout=30)
        self.assertApplied(s.probe(s.picture(1, size=(WIDTH // 2, HEIGHT // 2))), "LXQt")
        S.wait_for("pcmanfm-qt to show the picture", lambda: root_has(COLOUR), timeout=30, step=0.5)
        # The next day's picture, under its new name.
        other = (30, 160, 90)
        self.assertApplied(s.probe(s.picture(2, other, (WIDTH // 2, HEIGHT // 2))), "LXQt")
        S.wait_for("pcmanfm-qt to show the next picture", lambda: root_has(other), timeout=30, step=0.5)

    # Real sway headless; the background read back from its pixels (grim).
    # The picture's folder holds what sway's parser would change or run: two
    # spaces, "$" (one of them a variable of the user's config that holds a
    # command), backslashes, quotes, a command substitution, non-ASCII.
    def test_sway_ipc(self):
        s = self.s
        s.folder = os.path.join(s.root, "home", "o'brien", 'two  spaces "q" \\$evil $evil \\ $(touch marker) '
                                "`touch marker` Jos\u00e9", "Venrald Selvary")
        os.makedirs(s.folder)
        s.sway("set $evil $(touch marker)\noutput * bg #102030 solid_color\noutput HEADLESS-1 mode %dx%d\n"
               % (WIDTH, HEIGHT))
        shot = os.path.join(s.root, "sway.png")

        def screen_has(colour):
            subprocess.run(["grim", shot], env=s.env, capture_output=True)
            return os.path.exists(shot) and pixel_near(shot, (WIDTH // 2, HEIGHT // 2), colour)[0]
        S.wait_for("sway's own background", lambda: screen_has((0x10, 0x20, 0x30)), timeout=20, step=0.3)
        path = s.picture()
        self.assertApplied(s.probe(path), "sway")
        S.wait_for("sway to show the picture", lambda: screen_has(COLOUR), timeout=20, step=0.3)
        keep = os.environ.get("SELVARY_SHOTS")
        if keep:
            shutil.copy(shot, os.path.join(keep, "sway.png"))
        # sway was given a link of a plain name in the runtime folder.
        links = os.path.join(s.env["XDG_RUNTIME_DIR"], "selvary-backgrounds")
        [link] = os.listdir(links)
        self.assertEqual(os.readlink(os.path.join(links, link)), path)
        self.assertEqual(os.stat(links).st_mode & 0o777, 0o700)
        # Nothing in the path was run.
        marks = [os.path.join(d, n) for d, _, names in os.walk(s.root) for n in names if n == "marker"]
        self.assertEqual(marks, [])
        # A new picture replaces the old one's link once the old one is gone.
        os.unlink(path)
        other = (30, 160, 90)
        self.assertApplied(s.probe(s.picture(2, other)), "sway")
        S.wait_for("sway to show the next picture", lambda: screen_has(other), timeout=20, step=0.3)
        [link] = os.listdir(links)
        self.assertTrue(link.endswith("-quote-2.jpg"), link)
        # sway reports success for a file it cannot open, so the setter looks first.
        [[applied, desktop, reason]] = s.probe(os.path.join(s.folder, "missing.jpg"))
        self.assertEqual((applied, desktop), ("0", "sway"))
        self.assertIn("cannot be read", reason)
        # Without a private runtime folder there is no plain path to give sway.
        [[applied, desktop, reason]] = s.probe(s.picture(3), env=dict(s.env, XDG_RUNTIME_DIR=s.root))
        self.assertEqual((applied, desktop), ("0", "sway"))
        self.assertIn("sway would change the picture's path", reason)

    # The real program on Wayland under sway at a fractional scale: the
    # picture is made at the output's real pixel size and sway shows it.
    # The program runs as sway's user, as in a real session, with a bus and
    # folders of that user's.
    def test_sway_runs_the_program_on_wayland(self):
        s = self.s
        s.sway("output * bg #102030 solid_color\noutput HEADLESS-1 mode %dx%d scale 1.5\n" % (WIDTH, HEIGHT))
        s.bus(desktop_user=True)
        s.env.update(GDK_BACKEND="wayland")
        self.start_program(display=False, desktop_user=True)
        showing = os.path.join(s.folder, "showing.txt")
        S.wait_for("the first picture", lambda: os.path.exists(showing), timeout=90, step=0.5)
        with open(showing, encoding="utf-8") as f:
            key, path = f.read().splitlines()[:2]
        self.assertTrue(key.endswith("|%dx%d" % (WIDTH, HEIGHT)), key)
        shot = os.path.join(s.root, "program-on-sway.png")

        def difference():
            subprocess.run(["grim", shot], env=s.env, capture_output=True)
            with Image.open(shot) as a, Image.open(path) as b:
                a, b = a.convert("L"), b.convert("L").resize(a.size)
                return sum(abs(x - y) for x, y in zip(a.getdata(), b.getdata())) / (a.width * a.height)
        # Mean difference per pixel (0-255) between the screen and the file:
        # the same picture after scaling and JPEG, not sway's dark grey.
        S.wait_for("sway to show the program's picture", lambda: difference() < 6, timeout=30, step=0.5)
        keep = os.environ.get("SELVARY_SHOTS")
        if keep:
            shutil.copy(shot, os.path.join(keep, "program-on-sway.png"))

    # The real program on sway with a landscape and a portrait output: a page
    # for each, drawn at its own size, each output showing its own; the set
    # stays as it is; then a third output is plugged in, of the first one's
    # size, and a new set follows that shares the landscape page between the
    # two landscape outputs, and the old files go.
    def test_sway_program_on_two_outputs(self):
        s = self.s
        s.sway("output * bg #102030 solid_color\noutput HEADLESS-1 mode %dx%d position 0 0\n"
               "output HEADLESS-2 mode %dx%d position %d 0\n" % (WIDTH, HEIGHT, HEIGHT, WIDTH, WIDTH), outputs=2)
        s.bus(desktop_user=True)
        s.env.update(GDK_BACKEND="wayland")
        self.start_program(display=False, desktop_user=True)
        showing = os.path.join(s.folder, "showing.txt")

        def lines():
            try:
                with open(showing, encoding="utf-8") as f:
                    return f.read().splitlines()
            except FileNotFoundError:
                return []
        shot = os.path.join(s.root, "program-on-outputs.png")

        def difference(output, path):
            # The output as it shows, at its own pixels whatever its scale.
            subprocess.run(["grim", "-o", output, shot], env=s.env, capture_output=True)
            with Image.open(shot) as a, Image.open(path) as b:
                a, b = a.convert("L"), b.convert("L")
                if a.size != b.size:
                    return 255
                return sum(abs(x - y) for x, y in zip(a.getdata(), b.getdata())) / (a.width * a.height)

        def shown_set(outputs, pages):
            # The set of the layout (each output's size, place and name), each
            # file at its size and each output showing its own page. A newer
            # set of the same layout may replace the files while they are
            # looked at: then look again.
            layout = "|" + ",".join("%dx%d+%d+%d%s=%s" % o for o in outputs)
            current = lines()
            # sway takes a picture per output: no picture of the whole
            # layout is made for it.
            if len(current) != len(pages) + 1 or not current[0].endswith(layout):
                return None
            try:
                for path, size in zip(current[1:], pages):
                    with Image.open(path) as im:
                        self.assertEqual(im.size, size, path)
                for w, h, _, _, _, name in outputs:
                    if difference(name, current[1 + pages.index((w, h))]) >= 6:
                        return None
                return current
            except FileNotFoundError:
                return None
        # The outputs' places reach the program a moment after the outputs
        # (xdg-output): a first set may be drawn for a layout still without
        # them; the place's arrival draws the set of the real layout.
        two = [(WIDTH, HEIGHT, 0, 0, "", "HEADLESS-1"), (HEIGHT, WIDTH, WIDTH, 0, "", "HEADLESS-2")]
        first = S.wait_for("each output to show its own page of the layout",
                           lambda: shown_set(two, [(WIDTH, HEIGHT), (HEIGHT, WIDTH)]),
                           timeout=240, step=0.5)
        keep = os.environ.get("SELVARY_SHOTS")
        if keep:
            subprocess.run(["grim", os.path.join(keep, "program-on-two-outputs.png")], env=s.env, capture_output=True)
        # Nothing that sway or GTK does later moves the second output back to
        # 0,0 in the program's eyes: the set stays.
        time.sleep(STEADY_WAIT)
        self.assertEqual(lines(), first)

        # Plugged in at sway's own mode and place, drawn for; then given
        # another mode and place, which GTK may report on the monitor alone.
        subprocess.run(s.as_desktop_user + ["swaymsg", "create_output"], env=s.env, capture_output=True, check=True,
                       timeout=10)
        S.wait_for("a set with the third output", lambda: "HEADLESS-3" in (lines() or [""])[0], timeout=120, step=0.5)
        x3 = WIDTH + HEIGHT + 100
        subprocess.run(s.as_desktop_user + ["swaymsg", "output HEADLESS-3 mode %dx%d position %d 0" % (WIDTH, HEIGHT, x3)],
                       env=s.env, capture_output=True, check=True, timeout=10)
        three = two + [(WIDTH, HEIGHT, x3, 0, "", "HEADLESS-3")]
        second = S.wait_for("a set for the third output too",
                            lambda: shown_set(three, [(WIDTH, HEIGHT), (HEIGHT, WIDTH)]),
                            timeout=120, step=0.5)
        # A set made in the same second as the one before takes its names: only
        # the files the new set did not take over must go.
        def old_files_gone(old, new):
            return not any(os.path.exists(p) for p in old[1:] if p not in new[1:])

        S.wait_for("the old set to be deleted", lambda: old_files_gone(first, second), 10)

        # Mixed scales: the portrait output at scale 2 takes half its logical
        # room (360 x 640); its page is still drawn at its 720 x 1280 pixels.
        subprocess.run(s.as_desktop_user + ["swaymsg", "output HEADLESS-2 scale 2"], env=s.env,
                       capture_output=True, check=True, timeout=10)
        scaled = [two[0], (HEIGHT, WIDTH, WIDTH, 0, "*2", "HEADLESS-2"), three[2]]
        third = S.wait_for("a set for the scaled output",
                           lambda: shown_set(scaled, [(WIDTH, HEIGHT), (HEIGHT, WIDTH)]), timeout=120, step=0.5)
        if keep:
            subprocess.run(["grim", os.path.join(keep, "program-on-three-outputs-mixed-scales.png")], env=s.env,
                           capture_output=True)
        S.wait_for("the set before to be deleted", lambda: old_files_gone(second, third), 10)

    # Each change of the outputs makes GDK tell the program, which reads the
    # outputs' real pixels and places again. What it binds for that stays
    # bound once: moved 200 times, the program has made no new registry and
    # bound no new output from the 100th move on (each read once made a
    # registry the compositor keeps for good, and bound every output again).
    # WAYLAND_DEBUG=client logs each request the program's processes make.
    def test_sway_output_changes_leave_the_wayland_objects_flat(self):
        s = self.s
        s.sway("output * bg #102030 solid_color\noutput HEADLESS-1 mode 640x480 position 0 0\n")
        s.bus(desktop_user=True)
        s.env.update(GDK_BACKEND="wayland", LOCALAPPDATA=s.folder.rsplit("/", 1)[0], GSETTINGS_BACKEND="keyfile")
        log = os.path.join(s.root, "wayland.log")
        with open(log, "w") as f:
            first = s.start([os.path.join(BUILD, "selvary")], env=dict(s.env, WAYLAND_DEBUG="client"), stdout=f,
                            stderr=f, desktop_user=True)
        installed = os.path.join(s.folder, "selvary")
        self.assertEqual(first.wait(60), 0)
        self.addCleanup(self.end_installed, installed, log)
        S.wait_for("the first picture", lambda: os.path.exists(os.path.join(s.folder, "showing.txt")), 120, 0.5)

        def text():
            with open(log, encoding="utf-8", errors="replace") as f:
                return f.read()

        def move(times, last):
            # One output: its place is not in the render key, so nothing is
            # drawn meanwhile. The last place is one not used before, and
            # both GDK's xdg-output and the program's read of it log it.
            for i in range(times):
                x = last if i == times - 1 else (100 if i % 2 == 0 else 0)
                subprocess.run(s.as_desktop_user + ["swaymsg", "output HEADLESS-1 position %d 0" % x], env=s.env,
                               capture_output=True, check=True, timeout=10)
            mark = "logical_position(%d, 0)" % last
            S.wait_for("the program to read the last place", lambda: text().count(mark) >= 2, 60, 0.2)
            lines = text().splitlines()
            return {"registries": sum("wl_display@1.get_registry(" in l for l in lines),
                    "outputs bound": sum(".bind(" in l and '"wl_output"' in l for l in lines),
                    "outputs released": sum("-> wl_output@" in l and ".release()" in l for l in lines)}

        half = move(100, 501)
        whole = move(100, 502)
        self.assertEqual(whole, half)
        self.assertTrue(any(S.alive(p) for p in S.running_from(installed)), "the program ended")

    # Several monitors: a landscape monitor at 0,0 and a portrait one to its
    # right, each with a picture of its own, and the picture spanning both.
    def two_monitors(self, names=("HEADLESS-1", "HEADLESS-2")):
        s = self.s
        left = s.picture(11, LEFT, (640, 480))
        right = s.picture(12, RIGHT, (480, 640))
        spanned = s.picture(13, COLOUR, (1120, 640))
        return ["--set", "%s:0:0:%s" % (names[0], left), "%s:640:0:%s" % (names[1], right)], left, right, spanned

    def test_gnome_spanned_on_dconf(self):
        s = self.s
        s.bus()
        s.env.update(XDG_CURRENT_DESKTOP="GNOME", GSETTINGS_BACKEND="dconf")
        args, _, _, spanned = self.two_monitors()
        self.assertApplied(s.probe(*args, "--spanned", spanned), "GNOME")
        bg = dconf_dump(s.env, "/org/gnome/desktop/background/")
        lock = dconf_dump(s.env, "/org/gnome/desktop/screensaver/")
        self.assertEqual(gvariant_string(bg["picture-options"]), "spanned")
        self.assertUri(gvariant_string(bg["picture-uri"]), spanned)
        self.assertUri(gvariant_string(bg["picture-uri-dark"]), spanned)
        self.assertUri(gvariant_string(lock["picture-uri"]), spanned)
        # One monitor again: zoomed, as before.
        one = s.picture(14)
        self.assertApplied(s.probe(one), "GNOME")
        bg = dconf_dump(s.env, "/org/gnome/desktop/background/")
        self.assertEqual(gvariant_string(bg["picture-options"]), "zoom")
        self.assertUri(gvariant_string(bg["picture-uri"]), one)

    # Each monitor's own backdrops get its picture; a monitor not connected
    # now keeps a backdrop, with the first monitor's picture.
    def test_xfce_per_monitor(self):
        s = self.s
        s.bus()
        s.xvfb()
        s.env.update(XDG_CURRENT_DESKTOP="XFCE")
        existing = ["/backdrop/screen0/monitorDP-1/workspace0", "/backdrop/screen0/monitorDP-1/workspace2",
                    "/backdrop/screen0/monitorDP-10/workspace0"]
        for base in existing:
            subprocess.run(["xfconf-query", "-c", "xfce4-desktop", "-p", base + "/last-image", "-n", "-t", "string",
                            "-s", "/usr/share/backgrounds/old.png"], env=s.env, check=True)
        args, left, right, _ = self.two_monitors(("HDMI-1", "DP-1"))
        self.assertApplied(s.probe(*args), "Xfce")
        props = self.xfconf()
        want = {"/backdrop/screen0/monitorHDMI-1/workspace0": left,
                "/backdrop/screen0/monitorDP-1/workspace0": right,
                "/backdrop/screen0/monitorDP-1/workspace2": right,
                "/backdrop/screen0/monitorDP-10/workspace0": left}
        for base, path in want.items():
            self.assertEqual(props.get(base + "/last-image"), path, base)
            self.assertEqual(props.get(base + "/image-style"), "5", base)
        self.assertEqual(len([k for k in props if k.endswith("/last-image")]), len(want))
        self.report("Xfce, two monitors", {k: v for k, v in props.items() if k.endswith("last-image")})

    # Each desktop gets the picture of the monitor at its screen's place.
    def test_kde_per_screen(self):
        s = self.s
        s.bus()
        s.env.update(XDG_CURRENT_DESKTOP="KDE")
        # Desktop i on screen i: the two monitors' places and one elsewhere.
        record, state = s.plasmashell(3, screens="0,0;640,0;1120,0")
        args, left, right, _ = self.two_monitors()
        self.assertApplied(s.probe(*args), "KDE Plasma")
        with open(state) as f:
            desktops = json.load(f)
        images = [d["config"]["Wallpaper/org.kde.image/General/Image"] for d in desktops]
        self.assertUri(images[0], left)
        self.assertUri(images[1], right)
        # A third desktop on a screen where no monitor is: the first picture.
        self.assertUri(images[2], left)

    # Real headless sway with two outputs, read back by their pixels. sway
    # forgets backgrounds set over its socket when it reloads its config;
    # the process that set them sets them again.
    def test_sway_two_outputs_and_reload(self):
        s = self.s
        s.sway("output * bg #102030 solid_color\noutput HEADLESS-1 mode 640x480 position 0 0\n"
               "output HEADLESS-2 mode 480x640 position 640 0\n", outputs=2)
        shot = os.path.join(s.root, "sway-two.png")
        dark = (0x10, 0x20, 0x30)

        def shows(left, right):
            subprocess.run(["grim", shot], env=s.env, capture_output=True)
            return (os.path.exists(shot) and pixel_near(shot, (320, 240), left)[0]
                    and pixel_near(shot, (880, 320), right)[0])

        def reload():
            subprocess.run(s.as_desktop_user + ["swaymsg", "reload"], env=s.env, capture_output=True, check=True,
                           timeout=20)

        S.wait_for("sway's own background", lambda: shows(dark, dark), timeout=20, step=0.3)
        args, _, _, _ = self.two_monitors()
        self.assertApplied(s.probe(*args), "sway")
        S.wait_for("each output's picture", lambda: shows(LEFT, RIGHT), timeout=20, step=0.3)
        keep = os.environ.get("SELVARY_SHOTS")
        if keep:
            shutil.copy(shot, os.path.join(keep, "sway-two-outputs.png"))
        # The probe has ended: after a reload sway shows its config's background.
        reload()
        S.wait_for("the config's background after a reload", lambda: shows(dark, dark), timeout=20, step=0.3)
        # Set by a process that stays, the pictures come back after a reload.
        p = s.start([PROBE, *args, "--linger", "60"], stdout=subprocess.PIPE, text=True, desktop_user=True)
        self.assertEqual(p.stdout.readline().split("\t")[0], "1")
        S.wait_for("each output's picture", lambda: shows(LEFT, RIGHT), timeout=20, step=0.3)
        reload()
        time.sleep(2)
        S.wait_for("the pictures again after a reload", lambda: shows(LEFT, RIGHT), timeout=20, step=0.3)

    def test_unknown_desktop_without_gnome_keys_is_unsupported(self):
        s = self.s
        empty = os.path.join(s.root, "empty")
        os.makedirs(empty)
        s.env.update(XDG_CURRENT_DESKTOP="Hyprland", XDG_DATA_DIRS=empty, GSETTINGS_SCHEMA_DIR=empty)
        self.assertEqual(s.probe("--support"), [["0", "Hyprland"]])
        [[applied, desktop, reason]] = s.probe(s.picture())
        self.assertEqual((applied, desktop), ("0", "Hyprland"))
        self.assertTrue(reason)

    # The real program: what the user is told when the wallpaper cannot be
    # set, read from a stand-in notification service.
    def start_program(self, display=True, desktop_user=False):
        s = self.s
        if display:
            s.xvfb()
        s.env.update(LOCALAPPDATA=s.folder.rsplit("/", 1)[0], GSETTINGS_BACKEND="keyfile")
        self.notices = os.path.join(s.root, "notices.jsonl")
        s.service([os.path.join(BUILD, "fake_notifications"), self.notices], desktop_user=desktop_user)
        log = os.path.join(s.root, "program.log")
        with open(log, "wb") as out:
            program = s.start([os.path.join(BUILD, "selvary")], stdout=subprocess.DEVNULL, stderr=out,
                              desktop_user=desktop_user)
        installed = os.path.join(s.folder, "selvary")
        # The first start installs a copy in the data folder and starts that.
        self.assertEqual(program.wait(60), 0)
        self.program_log = log
        self.addCleanup(self.end_installed, installed, log)

    def wait_program(self, what, probe, timeout, step=0.2):
        """wait_for, and what the program said when it gave up."""
        try:
            return S.wait_for(what, probe, timeout, step)
        except TimeoutError as e:
            with open(self.program_log, encoding="utf-8", errors="replace") as f:
                raise AssertionError("%s; the program said:\n%s" % (e, f.read()[-6000:])) from None

    @staticmethod
    def end_installed(installed, log):
        pids = S.running_from(installed)
        if not pids:
            # Nothing here ends the program: what it said before it ended
            # (a sanitizer's report among them) belongs in the test's output.
            with open(log, encoding="utf-8", errors="replace") as f:
                sys.stderr.write("the program ended on its own; it said:\n" + f.read()[-6000:])
        for pid in pids:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass

    # No tray host runs here, so the program also says, a few seconds after
    # start, where its commands are; only the wallpaper's notices count.
    WALLPAPER_NOTICES = ("Selvary cannot change the wallpaper here", "Selvary could not change the wallpaper")

    def notices_said(self):
        return [n for n in S.json_lines(self.notices) if n["summary"] in self.WALLPAPER_NOTICES]

    def test_unsupported_desktop_is_told_at_start(self):
        s = self.s
        s.bus()
        # The system's shared data, its settings schemas without GNOME's
        # background (WebKit needs others, GTK the MIME database).
        share = os.path.join(s.root, "share")
        schemas = os.path.join(share, "glib-2.0", "schemas")
        os.makedirs(schemas)
        for name in os.listdir("/usr/share"):
            if name != "glib-2.0":
                os.symlink(os.path.join("/usr/share", name), os.path.join(share, name))
        system = "/usr/share/glib-2.0/schemas"
        for name in os.listdir(system):
            if name.endswith(".xml") and name != "org.gnome.desktop.background.gschema.xml":
                shutil.copy(os.path.join(system, name), schemas)
        subprocess.run(["glib-compile-schemas", schemas], check=True)
        s.env.update(XDG_CURRENT_DESKTOP="Hyprland", XDG_DATA_DIRS=share)
        self.start_program()
        [notice] = self.wait_program("the notice", self.notices_said, timeout=60)
        self.assertEqual(notice["summary"], "Selvary cannot change the wallpaper here")
        self.assertIn("Hyprland", notice["body"])
        self.assertIn(s.folder, notice["body"])
        # Once per run: the first picture that follows is not announced again.
        # Long enough for a first page that never answers to be loaded again.
        self.wait_program("the first picture", lambda: [n for n in os.listdir(s.folder) if n.startswith("quote-")],
                          timeout=240, step=0.5)
        time.sleep(1)
        self.assertEqual(len(self.notices_said()), 1)

    def test_refused_picture_is_told_once(self):
        s = self.s
        s.bus()
        s.env.update(XDG_CURRENT_DESKTOP="KDE")
        record, _ = s.plasmashell(0)
        self.start_program()
        [notice] = self.wait_program("the notice", self.notices_said, timeout=240, step=0.5)
        self.assertEqual(notice["summary"], "Selvary could not change the wallpaper")
        picture = [n for n in os.listdir(s.folder) if n.startswith("quote-")]
        self.assertEqual(len(picture), 1)
        self.assertIn("Today's picture was not taken by KDE Plasma (plasmashell has no desktop to set). It is at ",
                      notice["body"])
        self.assertIn(os.path.join(s.folder, picture[0]), notice["body"])
        # A second picture refused in the same run: plasmashell is asked again,
        # and the user is not told again.
        asked = os.stat(record).st_mtime_ns
        time.sleep(1.1)  # a new picture gets a new name (named by the second)
        out = subprocess.run([os.path.join(s.folder, "selvary"), "--show-again"], env=s.env, capture_output=True,
                             text=True, timeout=30)
        self.assertEqual(out.returncode, 0, out.stderr)
        S.wait_for("plasmashell to be asked again", lambda: os.stat(record).st_mtime_ns != asked, 90, 0.5)
        # The first was never shown and is named no more: only the new one stays.
        S.wait_for("the first picture to go", lambda: not os.path.exists(os.path.join(s.folder, picture[0])), 30, 0.2)
        self.assertEqual(len([n for n in os.listdir(s.folder) if n.startswith("quote-")]), 1)
        time.sleep(3)  # a second notice, sent right after the refusal, would be in by now
        self.assertEqual(self.notices_said(), [notice])

    def report(self, desktop, *stores):
        keep = os.environ.get("SELVARY_READBACK")
        if keep:
            with open(keep, "a", encoding="utf-8") as f:
                f.write(json.dumps({"desktop": desktop, "stores": stores}, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    unittest.main(verbosity=2)
