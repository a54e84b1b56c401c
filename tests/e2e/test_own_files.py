"""The real program and what lies in its data folder: pictures and files cut
short that nothing names any more go at the next start (planted ones, and
those a kill in the middle of a new picture leaves); files of other names
stay. A state file that is a link to /dev/zero is not read: the program
starts, draws and applies as on a first start, and stays small. A FIFO at the
name of today's picture keeps neither the window nor the commands waiting.
"""

import os
import re
import shutil
import signal
import subprocess
import unittest

import session as S

BUILD = os.environ.get("SELVARY_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
PROGRAM = os.path.abspath(os.path.join(BUILD, "selvary"))
SCREEN = (1024, 768)
RENDER_WAIT = 150
WINDOW_NAME = "^Selvary$"
# Far above what the program holds (about 100 MB here, its web engine in
# processes of its own); reading /dev/zero went past 1.5 GB in two seconds.
MEMORY_LIMIT_KB = 512 * 1024
KILLS = 4
OWN_NAME = re.compile(r"quote-\d+(-\d+)?\.jpg(\.part)?|showing\.txt\.part")


def own_files(folder):
    return sorted(n for n in os.listdir(folder) if OWN_NAME.fullmatch(n))


def named(s):
    """The names the state file gives: the set's pictures, and the ones the
    desktop shows instead."""
    text = s.showing() or ""
    return sorted(os.path.basename(line.split(" ", 1)[-1]) for line in text.splitlines()[1:] if line.strip())


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"^VmRSS:\s+(\d+) kB", f.read(), re.M).group(1))


class Folder(unittest.TestCase):
    """One session per test, its data folder laid out before the program
    first starts, the program installed by a first start from a download."""

    def setUp(self):
        S.need_program(PROGRAM)
        self.s = S.Session(*SCREEN, own_bus=True)
        self.pid = None
        os.makedirs(self.s.data, mode=0o700)

    def tearDown(self):
        S.end_left_over(self.pid)
        self.s.close()

    def install(self):
        s = self.s
        download = os.path.join(s.root, "Downloads", "selvary")
        os.makedirs(os.path.dirname(download), exist_ok=True)
        shutil.copy(PROGRAM, download)
        first = s.start(download, cwd=s.root)
        self.assertEqual(first.wait(30), 0)
        self.pid = S.wait_for("the installed copy", lambda: S.running_from(s.installed), 30)[0]

    def start_installed(self, **env):
        # What the program says goes to a log a failed wait can show.
        with open(os.path.join(self.s.root, "program.log"), "ab") as log:
            self.pid = subprocess.Popen([self.s.installed], env=dict(self.s.env, **env), stdout=subprocess.DEVNULL,
                                        stderr=log).pid

    def said(self):
        try:
            with open(os.path.join(self.s.root, "program.log"), encoding="utf-8", errors="replace") as f:
                return f.read()[-6000:]
        except OSError:
            return ""

    def first_wallpaper(self):
        """The state once the program has written it (a file of its own, not
        something planted at its name)."""
        state = os.path.join(self.s.data, "showing.txt")
        return S.wait_for("the first wallpaper", lambda: not os.path.islink(state) and self.s.showing(),
                          RENDER_WAIT, 0.3)

    def stop(self):
        out = self.s.run([self.s.installed, "--stop"], timeout=30)
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertEqual(S.wait_exit(self.pid, 20), 0, "--stop was not taken")
        self.pid = None


class LeftOvers(Folder):
    def test_own_files_nothing_names_go_at_start_and_others_stay(self):
        s = self.s
        outside = os.path.join(s.home, "photo.jpg")
        with open(outside, "w") as f:
            f.write("the user's own")
        gone = ["quote-1700000000.jpg", "quote-1700000000-1.jpg", "quote-1700000060.jpg.part", "showing.txt.part"]
        stay = ["notes.txt", "quote-1.jpeg", "quote-.jpg", "quote-3.jpg.keep", os.path.join("sub", "quote-5.jpg")]
        os.makedirs(os.path.join(s.data, "sub"))
        for name in gone + stay:
            with open(os.path.join(s.data, name), "w") as f:
                f.write("planted")
        # A link of the program's own name: it goes, what it leads to stays.
        os.symlink(outside, os.path.join(s.data, "quote-1700000120.jpg"))
        self.install()
        self.first_wallpaper()
        for name in gone + ["quote-1700000120.jpg"]:
            self.assertFalse(os.path.lexists(os.path.join(s.data, name)), name)
        for name in stay:
            self.assertTrue(os.path.exists(os.path.join(s.data, name)), name)
        with open(outside) as f:
            self.assertEqual(f.read(), "the user's own")
        self.assertEqual(own_files(s.data), named(s))

    # A kill (a logoff) ends the program at once, also between writing a
    # picture and recording it: what that leaves goes at the next start.
    def test_what_a_kill_in_the_middle_of_a_new_picture_leaves_goes_at_the_next_start(self):
        s = self.s
        self.install()
        self.first_wallpaper()
        left = []
        for _ in range(KILLS):
            before = set(os.listdir(s.data))
            out = s.run([s.installed, "--show-again"], timeout=30)
            self.assertEqual(out.returncode, 0, out.stderr)
            # The moment a new file of the program's appears.
            try:
                S.wait_for("a new picture file", lambda: [n for n in os.listdir(s.data)
                                                          if n not in before and OWN_NAME.fullmatch(n)], 60, 0.001)
            except TimeoutError as e:
                raise AssertionError("%s; files: %s; the program said:\n%s"
                                     % (e, sorted(os.listdir(s.data)), self.said())) from None
            os.kill(self.pid, signal.SIGTERM)
            self.assertEqual(S.wait_exit(self.pid, 20), 0)
            orphans = sorted(set(own_files(s.data)) - set(named(s)))
            left += orphans
            self.start_installed()
            S.wait_for("the next start to remove %s" % orphans,
                       lambda: not set(own_files(s.data)) - set(named(s)), 30, 0.1)
        self.assertTrue(left, "no kill came before a picture was recorded: nothing was tested")
        self.assertTrue(S.alive(self.pid))


class HostileState(Folder):
    def test_state_file_linked_to_dev_zero_is_not_read(self):
        s = self.s
        os.symlink("/dev/zero", os.path.join(s.data, "showing.txt"))
        self.install()
        showing = self.first_wallpaper()
        key, path = showing.split("\n")[:2]
        self.assertEqual(key, "%s|%dx%d" % (S.today_ist(), *SCREEN))
        self.assertTrue(os.path.isfile(path))
        self.assertLess(resident_kb(self.pid), MEMORY_LIMIT_KB)
        self.stop()

    # Today's picture, as the state file names it, is a FIFO nobody writes:
    # opening the window does not wait for a writer, and the command line's
    # stop is taken.
    def test_fifo_at_todays_picture_keeps_neither_the_window_nor_stop_waiting(self):
        s = self.s
        fifo = os.path.join(s.data, "quote-1700000000.jpg")
        os.mkfifo(fifo, 0o600)
        with open(os.path.join(s.data, "showing.txt"), "w") as f:
            f.write("%s|%dx%d\n%s" % (S.today_ist(), *SCREEN, fifo))
        shutil.copy(PROGRAM, s.installed)
        self.start_installed(SELVARY_FROM_MENU="1")
        S.wait_for("the window", lambda: s.run(["xdotool", "search", "--onlyvisible", "--name", WINDOW_NAME]).stdout,
                   30, 0.2)
        self.stop()
        self.assertTrue(os.path.exists(fifo))


if __name__ == "__main__":
    unittest.main()
