"""The real program across a change of the India date: its wall clock is
moved on by a day (libfaketime; its timers keep real time), and at its next
minute tick it draws the new day's picture, names it in showing.txt and
deletes the old one."""

import datetime
import os
import unittest

from PIL import Image

import session as S

BUILD = os.environ.get("SELVARY_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
PROGRAM = os.path.abspath(os.path.join(BUILD, "selvary"))
FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1"

SCREEN = (1280, 720)
RENDER_WAIT = 150
TICK_WAIT = 150  # the minute ticker's next tick, plus a render


class FakeClock:
    """An offset of whole days on the wall clock of the processes started with
    `env`, read again at most once a second."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "faketime")
        self.set(0)
        self.env = {"LD_PRELOAD": FAKETIME, "FAKETIME_TIMESTAMP_FILE": self.path,
                    "FAKETIME_CACHE_DURATION": "1", "DONT_FAKE_MONOTONIC": "1"}

    def set(self, days):
        # Replaced whole: a reader that found it empty would take the real date.
        with open(self.path + ".new", "w") as f:
            f.write("+%dd\n" % days)
        os.replace(self.path + ".new", self.path)


class DayChange(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        S.need_program(PROGRAM)
        if not os.path.exists(FAKETIME):
            S.missing("no libfaketime at " + FAKETIME + " (package faketime)")
        cls.s = S.Session(*SCREEN)
        cls.clock = FakeClock(cls.s.root)
        cls.s.env.update(cls.clock.env)
        cls.pid = None

    @classmethod
    def tearDownClass(cls):
        S.end_left_over(cls.pid)
        cls.s.close()

    def test_next_day_brings_the_next_picture(self):
        s = self.s
        self.assertEqual(s.start(PROGRAM).wait(30), 0)  # installs and starts the installed copy
        DayChange.pid = S.wait_for("the installed copy", lambda: S.running_from(s.installed), 15)[0]
        first = S.wait_for("the first wallpaper", s.showing, RENDER_WAIT, 0.3)
        today = S.today_ist()
        first_key, first_path = first.split("\n")
        self.assertEqual(first_key, "%s|%dx%d" % (today, *SCREEN))

        self.clock.set(1)
        tomorrow = (datetime.date.fromisoformat(today) + datetime.timedelta(days=1)).isoformat()
        second = S.wait_for("the next day's wallpaper",
                            lambda: (lambda v: v if v and v != first else None)(s.showing()), TICK_WAIT, 0.5)
        key, path = second.split("\n")
        self.assertEqual(key, "%s|%dx%d" % (tomorrow, *SCREEN))
        self.assertEqual(os.path.dirname(path), s.data)
        with Image.open(path) as im:
            self.assertEqual((im.format, im.size), ("JPEG", SCREEN))
        self.assertFalse(os.path.exists(first_path))
        self.assertEqual(s.pictures(), [path])
        self.assertEqual(s.gsetting("picture-uri"), "'%s'" % S.file_uri(path))
        self.assertTrue(S.alive(DayChange.pid))


if __name__ == "__main__":
    unittest.main()
