"""The real program on a machine whose web engine never starts: every web
process ends as it starts (WebKit loads a bundle of the test's that ends it,
as a broken driver or library would). The program lives on, says once why no
picture was drawn, and tries again at its minute tick: one start of the
engine for each try, never a loop of them, and no crash to begin again at the
next login."""

import os
import re
import shutil
import time
import unittest

import session as S

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.environ.get("SELVARY_BUILD", os.path.join(HERE, "..", "..", "build"))
PROGRAM = os.path.abspath(os.path.join(BUILD, "selvary"))
BUNDLE = os.path.abspath(os.path.join(BUILD, "web-process-dies"))
SCREEN = (1280, 720)
START_WAIT = 30
ANSWER_WAIT = 90
NO_PICTURE = "no picture was drawn"


def tick_seconds():
    """The program's minute ticker, as the program has it."""
    with open(os.path.join(HERE, "..", "..", "host", "core", "refresh.h"), encoding="utf-8") as f:
        return int(re.search(r"kTickPeriod\{([\d']+)\}", f.read()).group(1).replace("'", "")) / 1000


class EngineNeverStarts(unittest.TestCase):
    def setUp(self):
        S.need_program(PROGRAM)
        if not os.path.exists(os.path.join(BUNDLE, "libwebkit2gtkinjectedbundle.so")):
            S.missing("no dying web process bundle in " + BUNDLE)
        s = self.s = S.Session(*SCREEN, own_bus=True)
        self.starts_file = os.path.join(s.root, "web-starts.txt")
        s.env.update(WEBKIT_INJECTED_BUNDLE_PATH=BUNDLE, SELVARY_TEST_WEB_STARTS=self.starts_file)
        self.log = os.path.join(s.root, "stderr.txt")
        self.pid = None

    def tearDown(self):
        S.end_left_over(self.pid)
        self.s.close()

    def starts(self):
        """The monotonic times at which the engine's web processes started."""
        try:
            with open(self.starts_file) as f:
                return [float(line) for line in f]
        except OSError:
            return []

    def said(self):
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return [line for line in f if NO_PICTURE in line]

    def test_it_lives_on_says_why_once_and_tries_once_a_minute(self):
        s = self.s
        # The installed copy itself, so its log can be read.
        os.makedirs(s.data, mode=0o700)
        shutil.copy(PROGRAM, s.installed)
        started = time.monotonic()
        with open(self.log, "w") as err:
            self.pid = s.start(s.installed, stderr=err).pid

        # The page host starts the engine for its page: one try.
        S.wait_for("the engine's first start", self.starts, START_WAIT, 0.05)
        S.wait_for("the program's name on the bus", lambda: "true" in s.bus_call(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", S.APP_ID),
            START_WAIT, 0.05)
        self.assertEqual(len(self.starts()), 1, "the engine was started again with nothing asked of it")

        # A picture asked for: one more try, and the log says why none came.
        out = s.run([s.installed, "--show-again"], timeout=30)
        self.assertEqual((out.returncode, out.stderr), (0, ""))
        said = S.wait_for("the reason no picture was drawn", self.said, ANSWER_WAIT, 0.2)
        self.assertEqual(len(self.starts()), 2)
        print("\n  the log: %s" % said[0].strip())

        # Nothing more until the minute tick, which tries once again.
        tick = tick_seconds()
        S.wait_for("the minute's try", lambda: len(self.starts()) > 2, tick + ANSWER_WAIT, 0.05)
        starts = self.starts()
        self.assertEqual(len(starts), 3, "more than one start of the engine for the minute's try")
        self.assertGreaterEqual(starts[2] - started, tick, "a try came before the minute tick")
        self.assertTrue(S.alive(self.pid), "the program ended")
        self.assertEqual(len(self.said()), 1, "the same reason was logged again")
        self.assertIsNone(s.showing())


if __name__ == "__main__":
    unittest.main()
