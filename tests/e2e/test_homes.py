"""The real program in homes that are not laid out the simple way: a data
folder reached through a symbolic link, a home that is a link, a relative
XDG_DATA_HOME. Each starts one installed copy (no chain of starts) and sets
the wallpaper. After a restart on the same day, the tray's listen row opens
the day's link through the user's default handler for web addresses; an
autostart entry that the user turned off stays off; and a data folder where
nothing may be started leaves the program running where it is, and, as it
runs from a folder every user may write, names nothing for autostart; nor
does it name its installed copy when the data folder lies below /tmp.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import session as S

BUILD = os.environ.get("SELVARY_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
PROGRAM = os.path.abspath(os.path.join(BUILD, "selvary"))
SCREEN = (1280, 720)
RENDER_WAIT = 150
LISTEN = "Hear today\u2019s quote"


def watch_starts(path, seconds):
    """Every pid that runs the file at path during the given time."""
    seen = set()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        seen.update(S.running_from(path))
        time.sleep(0.05)
    return seen


class Home:
    """A session whose folders are laid out by `layout(session)`, which
    changes its environment and returns the data folder as the program
    should find it."""

    def __init__(self, layout):
        self.s = S.Session(*SCREEN)
        self.s.env.pop("LOCALAPPDATA", None)
        self.s.data = layout(self.s)
        self.data = self.s.data
        self.installed = self.s.installed
        self.download = os.path.join(self.s.root, "Downloads", "selvary")
        os.makedirs(os.path.dirname(self.download))
        shutil.copy(PROGRAM, self.download)

    def first_start(self, test):
        """Starts the downloaded copy; returns the pid of the one installed copy."""
        s = self.s
        first = s.start(self.download, cwd=s.root)
        test.assertEqual(first.wait(30), 0)
        pid = S.wait_for("the installed copy to run", lambda: S.running_from(self.installed), 15)[0]
        # A chain of copies, each starting the next, shows as new pids within
        # a few seconds (it made about seven a second).
        test.assertEqual(watch_starts(self.installed, 5), {pid})
        test.assertTrue(S.alive(pid))
        return pid

    def check_wallpaper(self, test):
        showing = S.wait_for("the first wallpaper", self.s.showing, RENDER_WAIT, 0.3)
        key, path = showing.split("\n")
        test.assertEqual(key, "%s|%dx%d" % (S.today_ist(), *SCREEN))
        test.assertEqual(os.path.dirname(path), self.data)
        test.assertTrue(os.path.isfile(path))
        test.assertEqual(self.s.gsetting("picture-uri"), "'%s'" % S.file_uri(path))


class LinkedDataFolder(unittest.TestCase):
    """XDG_DATA_HOME is a link to a folder on another disk; the default
    handler for web addresses is a test program registered in it."""

    @classmethod
    def setUpClass(cls):
        S.need_program(PROGRAM)

        def layout(s):
            disk = os.path.join(s.root, "disk2", "share")
            os.makedirs(disk)
            link = os.path.join(s.root, "share-link")
            os.symlink(disk, link)
            s.env["XDG_DATA_HOME"] = link
            # The real xdg-open, asking the user's default handler.
            s.use_test_browser(link)
            return os.path.join(link, S.DATA_NAME)

        cls.h = Home(layout)
        cls.pid = None

    @classmethod
    def tearDownClass(cls):
        S.end_left_over(cls.pid)
        cls.h.s.close()

    def listen_until_opened(self, tray, before):
        """Clicks the listen row until the handler is given a link (the page
        may still be loading at first); returns what it was given."""
        s = self.h.s
        end = time.monotonic() + 60
        while time.monotonic() < end:
            tray.click(LISTEN)
            try:
                return S.wait_for("the handler", lambda: s.opened_links()[before:], 3)
            except TimeoutError:
                continue
        self.fail("the listen row opened nothing")

    def test_linked_data_folder_starts_once_and_the_link_outlives_a_restart(self):
        h, s = self.h, self.h.s
        LinkedDataFolder.pid = h.first_start(self)
        with open(s.autostart, encoding="utf-8") as f:
            self.assertIn('\nExec="%s"\n' % h.installed, f.read())
        h.check_wallpaper(self)
        showing = s.showing()

        tray = s.tray(LinkedDataFolder.pid)
        link = self.listen_until_opened(tray, 0)
        self.assertEqual(len(link), 1)
        self.assertRegex(link[0], r"^https://")

        os.kill(LinkedDataFolder.pid, signal.SIGTERM)  # as when the session ends
        self.assertEqual(S.wait_exit(LinkedDataFolder.pid, 20), 0)
        # The same day and screen: nothing is drawn, yet the row still works.
        p = s.start(h.installed, cwd=s.root)
        LinkedDataFolder.pid = p.pid
        again = self.listen_until_opened(s.tray(p.pid), 1)
        self.assertEqual(again, link)
        self.assertEqual(s.showing(), showing)
        self.assertEqual(watch_starts(h.installed, 1), {p.pid})


class LinkedHomeRelativeXdg(unittest.TestCase):
    """HOME is a link, XDG_DATA_HOME is relative (and so ignored), and the
    user turned the autostart entry off in the session's settings."""

    @classmethod
    def setUpClass(cls):
        S.need_program(PROGRAM)

        def layout(s):
            real = os.path.join(s.root, "disk2", "ana")
            os.makedirs(real)
            link = os.path.join(s.root, "home-link")
            os.symlink(real, link)
            s.env["HOME"] = link
            s.env["XDG_DATA_HOME"] = "rel-data"
            return os.path.join(link, ".local", "share", S.DATA_NAME)

        cls.h = Home(layout)
        s = cls.h.s
        os.makedirs(os.path.dirname(s.autostart))
        cls.entry = ('[Desktop Entry]\nType=Application\nName=Venrald Selvary\nExec="%s"\n'
                     'X-GNOME-Autostart-enabled=false\n' % cls.h.installed)
        with open(s.autostart, "w", encoding="utf-8") as f:
            f.write(cls.entry)
        cls.pid = None

    @classmethod
    def tearDownClass(cls):
        if cls.pid and S.alive(cls.pid):
            os.kill(cls.pid, signal.SIGTERM)
            S.wait_exit(cls.pid, 10)
        cls.h.s.close()

    def test_starts_once_sets_the_wallpaper_and_leaves_autostart_off(self):
        h, s = self.h, self.h.s
        LinkedHomeRelativeXdg.pid = h.first_start(self)
        h.check_wallpaper(self)
        self.assertFalse(os.path.exists(os.path.join(s.root, "rel-data")))
        with open(s.autostart, encoding="utf-8") as f:
            self.assertEqual(f.read(), self.entry)


class DataFolderBelowTmp(unittest.TestCase):
    """LOCALAPPDATA is a folder of the user's own (0700) in /tmp: the program
    installs itself there and runs, but after a reboot empties /tmp anyone may
    make that path again, so the installed copy is named for no autostart."""

    @classmethod
    def setUpClass(cls):
        S.need_program(PROGRAM)
        cls.s = S.Session(*SCREEN)
        # In /tmp itself, whatever TMPDIR says: the shared folder is the point.
        cls.local = tempfile.mkdtemp(prefix="selvary-local-", dir="/tmp")
        cls.s.env["LOCALAPPDATA"] = cls.local
        cls.s.data = os.path.join(cls.local, S.DATA_NAME)
        cls.download = os.path.join(cls.s.root, "Downloads", "selvary")
        os.makedirs(os.path.dirname(cls.download))
        shutil.copy(PROGRAM, cls.download)
        cls.pid = None

    @classmethod
    def tearDownClass(cls):
        S.end_left_over(cls.pid)
        cls.s.close()
        shutil.rmtree(cls.local, ignore_errors=True)

    def test_the_installed_copy_runs_is_named_for_no_autostart_and_says_why_once(self):
        s = self.s
        # What an older version wrote here, naming the copy below /tmp: it goes.
        for entry in (s.autostart, s.menu_entry):
            os.makedirs(os.path.dirname(entry), exist_ok=True)
            with open(entry, "w", encoding="utf-8") as f:
                f.write("[Desktop Entry]\nType=Application\nName=Selvary\nExec=\"%s\"\n" % s.installed)
        err = os.path.join(s.root, "stderr.txt")
        with open(err, "w") as f:
            self.assertEqual(s.start(self.download, cwd=s.root, stderr=f).wait(30), 0)
        DataFolderBelowTmp.pid = S.wait_for("the installed copy to run", lambda: S.running_from(s.installed), 15)[0]
        showing = S.wait_for("the first wallpaper", s.showing, RENDER_WAIT, 0.3)
        self.assertEqual(os.path.dirname(showing.split("\n")[1]), s.data)
        self.assertFalse(os.path.exists(s.autostart))
        self.assertFalse(os.path.exists(s.menu_entry))
        with open(err, encoding="utf-8", errors="replace") as f:
            lines = f.readlines()
        said = [line for line in lines if "will not start when you log in" in line]
        self.assertEqual(len(said), 1, lines)
        self.assertIn(s.installed, said[0])
        self.assertIn("/tmp", said[0])


class NoexecDataFolder(unittest.TestCase):
    """The data folder is on a file system mounted noexec: the installed copy
    cannot be started, and the program runs from where it is: a shared folder
    like /tmp (sticky, every user may write), where someone else could put a
    file of that name after the next boot."""

    @classmethod
    def setUpClass(cls):
        S.need_program(PROGRAM)
        if os.geteuid() != 0 or not shutil.which("unshare"):
            S.missing("mounting a file system needs root and unshare")
        cls.s = S.Session(*SCREEN)
        shared = os.path.join(cls.s.root, "shared")
        os.makedirs(shared)
        os.chmod(shared, 0o1777)
        cls.download = os.path.join(shared, "selvary")
        shutil.copy(PROGRAM, cls.download)
        cls.p = None

    @classmethod
    def tearDownClass(cls):
        if cls.p and cls.p.poll() is None:
            cls.p.kill()
            cls.p.wait(10)
        cls.s.close()

    def test_runs_from_where_it_is_names_nothing_for_autostart_and_says_why(self):
        s = self.s
        err = os.path.join(s.root, "stderr.txt")
        with open(err, "w") as f:
            # A mount namespace of its own: the noexec file system is seen by
            # the program alone, and goes with it.
            NoexecDataFolder.p = subprocess.Popen(
                ["unshare", "--mount", "--propagation", "private", "--", "sh", "-c",
                 'mount -t tmpfs -o noexec,size=64m tmpfs "$0" && exec "$1"', s.local, self.download],
                env=s.env, stdout=f, stderr=f)
        p = NoexecDataFolder.p
        uri = S.wait_for("the wallpaper", lambda: (lambda u: u if "quote-" in u else None)(
            s.gsetting("picture-uri")), RENDER_WAIT, 0.5)
        self.assertTrue(uri.startswith("'%s/quote-" % S.file_uri(s.data)), uri)
        self.assertIsNone(p.poll(), "the program ended")
        self.assertEqual(S.running_from(self.download), [p.pid])
        self.assertFalse(os.path.exists(s.autostart))
        with open(err, encoding="utf-8", errors="replace") as f:
            lines = f.readlines()
        said = [line for line in lines if "could not start the installed copy" in line]
        self.assertEqual(len(said), 1, said)
        said = [line for line in lines if "will not start when you log in" in line and self.download in line]
        self.assertEqual(len(said), 1, said)


if __name__ == "__main__":
    unittest.main()
