"""Two starts of the real program at the same moment, as a login session may
do (the autostart entry and a user opening it at once): one instance wins,
the other ends with 0, and exactly one runs afterwards."""

import os
import shutil
import subprocess
import time
import unittest

import session as S

BUILD = os.environ.get("SELVARY_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
PROGRAM = os.path.abspath(os.path.join(BUILD, "selvary"))

SCREEN = (1280, 720)
ROUNDS = 3
# Long enough for a start that lost to have ended, and for a second instance,
# had one been let through, to show up beside the first.
SETTLE = 15


class SimultaneousStarts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        S.need_program(PROGRAM)
        cls.s = S.Session(*SCREEN, own_bus=True)
        # Already installed: both starts run from the data folder, as at login.
        os.makedirs(cls.s.data)
        shutil.copy(PROGRAM, cls.s.installed)

    @classmethod
    def tearDownClass(cls):
        for pid in S.running_from(cls.s.installed):
            S.end_left_over(pid)
        cls.s.close()

    def start_together(self):
        """Two starts held at a shared gate, both let go when it closes."""
        gate_r, gate_w = os.pipe()
        starts = [subprocess.Popen(["sh", "-c", 'read _; exec "$0"', self.s.installed], stdin=gate_r,
                                   env=self.s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                  for _ in range(2)]
        os.close(gate_r)
        time.sleep(0.3)  # both shells are waiting at the gate
        os.close(gate_w)
        return starts

    def test_one_wins_the_other_ends(self):
        s = self.s
        for round_ in range(ROUNDS):
            with self.subTest(round=round_):
                starts = self.start_together()
                # The one that lost ends with 0; the winner keeps running.
                ended = S.wait_for("one of the two to end", lambda: [p for p in starts if p.poll() is not None], 30)
                self.assertEqual(len(ended), 1, [p.poll() for p in starts])
                self.assertEqual(ended[0].returncode, 0)
                winner = next(p for p in starts if p is not ended[0])
                time.sleep(SETTLE)
                self.assertIsNone(winner.poll())
                self.assertEqual(S.running_from(s.installed), [winner.pid])
                # The one running is the whole program: it owns the bus name
                # (a later command reaches it) and draws the wallpaper.
                S.wait_for("the wallpaper", s.showing, 150, 0.3)
                out = s.run([s.installed, "--stop"], timeout=30)
                self.assertEqual(out.returncode, 0, out.stderr)
                self.assertEqual(winner.wait(20), 0)
                self.assertEqual(S.running_from(s.installed), [])


if __name__ == "__main__":
    unittest.main()
