"""The refresh cycle and the UI thread under load: on GNOME the wallpaper is
set on the UI thread, where the open window also reads the cycle's state
every second. Many forced pictures with the window open must all arrive, the
window must keep answering, and a SIGTERM must then end the program at once.
"""

import os
import shutil
import signal
import subprocess
import time
import unittest

import session as S

BUILD = os.environ.get("SELVARY_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
PROGRAM = os.path.abspath(os.path.join(BUILD, "selvary"))
RENDER_WAIT = 150
ROUNDS = 15
# A logout's SIGTERM must end the program well before the session gives up on
# it; this is the promise, not a measure of speed.
END_WAIT = 2


class WindowOpenThroughForcedPictures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        S.need_program(PROGRAM)
        cls.s = S.Session(own_bus=True)
        cls.s.env["XDG_CURRENT_DESKTOP"] = "GNOME"
        cls.pid = None

    @classmethod
    def tearDownClass(cls):
        S.end_left_over(cls.pid)
        cls.s.close()

    def windows(self):
        return self.s.run(["xdotool", "search", "--onlyvisible", "--name", "^Selvary$"]).stdout.split()

    def test_pictures_keep_coming_and_sigterm_ends_it(self):
        s = self.s
        download = os.path.join(s.root, "Downloads", "selvary")
        os.makedirs(os.path.dirname(download))
        shutil.copy(PROGRAM, download)
        self.assertEqual(s.start(download).wait(30), 0)
        pid = type(self).pid = S.wait_for("the installed copy", lambda: S.running_from(s.installed), 15)[0]
        showing = S.wait_for("the first wallpaper", s.showing, RENDER_WAIT, 0.3)

        opened = subprocess.run([s.installed], env=dict(s.env, SELVARY_FROM_MENU="1"), timeout=30)
        self.assertEqual(opened.returncode, 0)
        S.wait_for("the window", self.windows, 30)

        for i in range(ROUNDS):
            time.sleep(1.05)  # a new picture gets a new name (named by the second)
            out = s.run([s.installed, "--show-again"], timeout=30)
            self.assertEqual(out.returncode, 0, out.stderr)
            new = S.wait_for("picture %d of %d" % (i + 1, ROUNDS),
                             lambda: (lambda v: v if v and v != showing else None)(s.showing()), RENDER_WAIT, 0.2)
            picture = new.split("\n")[1]
            self.assertEqual(s.gsetting("picture-uri"), "'%s'" % S.file_uri(picture))
            showing = new
        self.assertTrue(self.windows(), "the window is gone")
        # The UI thread still answers: the bus action reaches it and is handled.
        out = s.run([s.installed, "--show-again"], timeout=30)
        self.assertEqual(out.returncode, 0, out.stderr)

        os.kill(pid, signal.SIGTERM)
        code = S.wait_exit(pid, END_WAIT)
        type(self).pid = None if code is not None else pid
        self.assertEqual(code, 0, "SIGTERM did not end the program")


if __name__ == "__main__":
    unittest.main()
