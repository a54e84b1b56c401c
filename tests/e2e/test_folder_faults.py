"""The real program when its data folder cannot take a picture: the disk full
(a small tmpfs on the data folder) and the folder made read-only while it
runs, each in a mount namespace of the program's own. The wallpaper and the
state file stay as they were, the program lives on and says once why, and
the next picture asked for comes once the fault is gone."""

import os
import subprocess
import time
import unittest

from PIL import Image

import session as S

BUILD = os.environ.get("SELVARY_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
PROGRAM = os.path.abspath(os.path.join(BUILD, "selvary"))
SCREEN = (1024, 768)
RENDER_WAIT = 150
# Room for the installed copy (some 40 MB), the web view's storage and pictures.
TMPFS_SIZE = "96m"
REFUSED = "could not write a picture"


class FolderFault(unittest.TestCase):
    """One program, its data folder prepared by `mount_script` (sh; $0 is
    the data folder) in a mount namespace of its own, where its installed
    copy is put before it starts."""
    mount_script = ":"

    def setUp(self):
        S.need_program(PROGRAM)
        if os.geteuid() != 0:
            S.missing("a file system of its own on the data folder needs root (a mount namespace)")
        s = self.s = S.Session(*SCREEN, own_bus=True)
        os.makedirs(s.data, mode=0o700)
        self.log = os.path.join(s.root, "stderr.txt")
        script = self.mount_script + ' && cp "$1" "$0/selvary" && exec "$0/selvary"'
        with open(self.log, "w") as err:
            self.p = subprocess.Popen(["unshare", "--mount", "--propagation", "private", "--", "sh", "-c", script,
                                       s.data, PROGRAM], env=s.env, stdout=subprocess.DEVNULL, stderr=err)
        self.first = S.wait_for("the first wallpaper", self.showing, RENDER_WAIT, 0.2)

    def tearDown(self):
        S.end_left_over(self.p.pid)
        self.s.close()

    def seen(self, path):
        """A path as the program sees it, through its mount namespace."""
        return "/proc/%d/root%s" % (self.p.pid, path)

    def showing(self):
        try:
            with open(self.seen(os.path.join(self.s.data, "showing.txt")), encoding="utf-8") as f:
                return f.read()
        except OSError:
            return None

    def read(self, path):
        with open(self.seen(path), "rb") as f:
            return f.read()

    def inside(self, *command):
        out = subprocess.run(["nsenter", "-t", str(self.p.pid), "-m", "--", *command],
                             capture_output=True, text=True)
        return out

    def said(self):
        """The program's log lines."""
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return [line for line in f if "selvary-WARNING" in line]

    def show_again(self):
        out = self.s.run([PROGRAM, "--show-again"], timeout=30)
        self.assertEqual((out.returncode, out.stderr), (0, ""))

    def check_fault(self, reason):
        """A picture asked for while the fault lasts is refused, said once,
        and nothing the desktop shows changes."""
        picture = self.first.split("\n")[1]
        before = self.read(picture)
        logged = len(self.said())
        self.show_again()
        # Whatever comes first: a word in the log, a new state, an end.
        S.wait_for("the program to say why no picture came", lambda: len(self.said()) > logged or
                   self.showing() != self.first, RENDER_WAIT, 0.2)
        self.assertIsNone(self.p.poll(), "the program ended")
        self.assertEqual(self.showing(), self.first)
        said = [line for line in self.said() if REFUSED in line]
        self.assertEqual(len(said), 1, self.said())
        self.assertIn(self.s.data, said[0])
        self.assertIn(reason, said[0])
        print("\n  the log: %s" % said[0].strip())
        self.assertEqual(self.read(picture), before)
        self.assertEqual(self.s.gsetting("picture-uri"), "'%s'" % S.file_uri(picture))

    def check_recovers(self):
        time.sleep(1.1)  # a new picture gets a new name (named by the second)
        self.show_again()
        new = S.wait_for("a new wallpaper", lambda: (lambda v: v if v and v != self.first else None)(
            self.showing()), RENDER_WAIT, 0.2)
        key, picture = new.split("\n")
        self.assertEqual(key, "%s|%dx%d" % (S.today_ist(), *SCREEN))
        with Image.open(self.seen(picture)) as im:
            self.assertEqual((im.format, im.size), ("JPEG", SCREEN))
        self.assertFalse(os.path.exists(self.seen(self.first.split("\n")[1])), "the replaced picture stays")


class DiskFull(FolderFault):
    mount_script = 'mount -t tmpfs -o size=%s,mode=0700 tmpfs "$0"' % TMPFS_SIZE

    def test_a_full_disk_keeps_the_wallpaper_and_the_next_picture_comes_once_there_is_room(self):
        filler = os.path.join(self.s.data, "filler")
        # To the last block: dd ends with "No space left on device".
        out = self.inside("dd", "if=/dev/zero", "of=" + filler, "bs=64k")
        self.assertIn("No space left", out.stderr)
        self.check_fault("No space left")
        self.assertEqual(self.inside("rm", "-f", filler).returncode, 0)
        self.check_recovers()


class ReadOnly(FolderFault):
    def test_a_folder_made_read_only_keeps_the_wallpaper_and_the_next_picture_comes_once_it_is_writable(self):
        # A read-only view laid over the folder: a plain remount is refused
        # while the program holds files there open.
        out = self.inside("sh", "-c", 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0"', self.s.data)
        self.assertEqual(out.returncode, 0, out.stderr)
        self.check_fault("Read-only file system")
        out = self.inside("umount", "-l", self.s.data)
        self.assertEqual(out.returncode, 0, out.stderr)
        self.check_recovers()



if __name__ == "__main__":
    unittest.main()
