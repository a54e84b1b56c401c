"""The real program with a data folder it must not trust: a link planted at
the name of the copy it writes, and a folder that another user owns with a
program of theirs at the installed name. Nothing outside the data folder
changes, and nothing it did not write itself is ever started.
"""

import json
import os
import shutil
import unittest

import session as S

BUILD = os.environ.get("SELVARY_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
PROGRAM = os.path.abspath(os.path.join(BUILD, "selvary"))
FAKE_NOTIFICATIONS = os.path.abspath(os.path.join(BUILD, "fake_notifications"))
SCREEN = (1024, 768)
NOBODY = 65534
RENDER_WAIT = 150


def download_into(s):
    path = os.path.join(s.root, "Downloads", "selvary")
    os.makedirs(os.path.dirname(path))
    shutil.copy(PROGRAM, path)
    return path


class PlantedPartLink(unittest.TestCase):
    """`selvary.part` in the data folder leads to a file outside it."""

    @classmethod
    def setUpClass(cls):
        S.need_program(PROGRAM)
        cls.s = S.Session(*SCREEN)
        cls.pid = None

    @classmethod
    def tearDownClass(cls):
        S.end_left_over(cls.pid)
        cls.s.close()

    def test_the_link_is_replaced_and_its_target_left_alone(self):
        s = self.s
        os.makedirs(s.data, mode=0o700)
        victim = os.path.join(s.root, "home", ".bashrc")
        with open(victim, "wb") as f:
            f.write(b"# the user's own\n")
        os.chmod(victim, 0o644)
        before = os.stat(victim)
        os.symlink("../../home/.bashrc", s.installed + ".part")

        download = download_into(s)
        self.assertEqual(s.start(download, cwd=s.root).wait(30), 0)
        PlantedPartLink.pid = S.wait_for("the installed copy", lambda: S.running_from(s.installed), 15)[0]

        after = os.stat(victim)
        with open(victim, "rb") as f:
            self.assertEqual(f.read(), b"# the user's own\n")
        self.assertEqual((after.st_mode, after.st_size, after.st_mtime_ns),
                         (before.st_mode, before.st_size, before.st_mtime_ns))
        self.assertFalse(os.path.lexists(s.installed + ".part"))
        self.assertFalse(os.path.islink(s.installed))
        with open(s.installed, "rb") as a, open(PROGRAM, "rb") as b:
            self.assertTrue(a.read() == b.read(), "the installed copy is not the program")


class ForeignDataFolder(unittest.TestCase):
    """The data folder belongs to another user (nobody) and holds a script
    named like the installed copy. The program runs as root, which may write
    anywhere: what counts is whose the folder is."""

    @classmethod
    def setUpClass(cls):
        S.need_program(PROGRAM)
        if os.geteuid() != 0:
            S.missing("giving a folder to another user needs root")
        cls.s = S.Session(*SCREEN, own_bus=True)
        cls.notices = os.path.join(cls.s.root, "notices.jsonl")
        cls.fake = cls.s.service([FAKE_NOTIFICATIONS, cls.notices])
        cls.p = None

    @classmethod
    def tearDownClass(cls):
        if cls.p and cls.p.poll() is None:
            cls.p.kill()
            cls.p.wait(10)
        if cls.fake.poll() is None:
            cls.fake.terminate()
            cls.fake.wait(5)
        cls.s.close()

    def test_nothing_is_installed_started_or_registered_and_the_user_is_told(self):
        s = self.s
        marker = os.path.join(s.root, "planted-ran")
        os.makedirs(s.data, mode=0o755)
        planted = "#!/bin/sh\ntouch '%s'\n" % marker
        with open(s.installed, "w") as f:
            f.write(planted)
        os.chmod(s.installed, 0o755)
        # Root may write anywhere; a user may not write into another's folder.
        # A folder at the name the copy is written to makes it fail the same way.
        os.makedirs(os.path.join(s.installed + ".part", "in-the-way"))
        for path in (s.data, s.installed, s.installed + ".part"):
            os.chown(path, NOBODY, NOBODY)

        download = download_into(s)
        err = os.path.join(s.root, "stderr.txt")
        with open(err, "w") as f:
            ForeignDataFolder.p = s.start(download, cwd=s.root, stderr=f)
        p = ForeignDataFolder.p

        def said():
            self.assertFalse(os.path.exists(marker), "the planted program was started")
            self.assertIsNone(p.poll(), "the program ended")
            with open(err, encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
            return lines if any("could not write a picture" in line for line in lines) else None
        # The first picture is drawn after the start would have run a copy, and
        # the cycle refuses to write it there.
        lines = S.wait_for("the refusal to write a picture", said, RENDER_WAIT, 0.1)
        self.assertFalse(os.path.exists(marker), "the planted program was started")
        self.assertEqual(S.running_from(download), [p.pid])
        with open(s.installed) as f:
            self.assertEqual(f.read(), planted)
        self.assertFalse(os.path.exists(s.autostart))
        told = [line for line in lines if "was not installed" in line and "belongs to another user" in line]
        self.assertEqual(len(told), 1, lines)
        refused = [line for line in lines if "could not write a picture" in line]
        self.assertEqual(len(refused), 1, lines)
        self.assertIn(s.data, refused[0])
        self.assertEqual([p for p in os.listdir(s.data) if p.startswith("quote-")], [])
        # (The notice for a desktop without a tray may go out beside it.)
        notice = S.wait_for("the notice", lambda: [n for n in S.json_lines(self.notices) if s.data in n["body"]], 10)
        self.assertEqual(len(notice), 1, json.dumps(notice))
        self.assertIn("will not start when you log in", notice[0]["body"])


if __name__ == "__main__":
    unittest.main()
