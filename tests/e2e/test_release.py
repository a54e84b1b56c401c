"""The real program holds no web engine between pictures: after a picture the
web and network processes end, and every way to a new picture brings them
back: "Show today's quote again", a screen size change, the next day (a faked
clock), and a try after the web process was killed in the middle of a render.

The steps build on each other (one running program through the class) and run
in the order of their names; a failed step skips the rest.
"""

import datetime
import os
import sys
import time

from PIL import Image

import session as S

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "robust"))
from desktop import FakeDays  # noqa: E402

BUILD = os.environ.get("SELVARY_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
PROGRAM = os.path.abspath(os.path.join(BUILD, "selvary"))

FIRST_SCREEN = (1280, 720)
SECOND_SCREEN = (1152, 648)  # Xvfb cannot grow past the size it started with
# Generous for a loaded two-core machine.
RENDER_WAIT = 150
TICK_WAIT = 100  # the minute ticker's next tick, plus a render
# The program lets the engine go a few seconds after its last request.
RELEASE_WAIT = 40


def engine_processes(pid):
    return [(p, c) for p, _, c, _ in S.descendants(pid)
            if c.startswith("WebKitWebProces") or c.startswith("WebKitNetworkPr")]


class EngineBetweenPictures(S.Steps):
    @classmethod
    def setUpClass(cls):
        S.need_program(PROGRAM)
        cls.clock = FakeDays()
        cls.s = S.Session(*FIRST_SCREEN)
        cls.s.env.update(cls.clock.env)
        cls.trace = S.RenderTrace(cls.s)
        cls.pid = None

    @classmethod
    def tearDownClass(cls):
        S.end_left_over(cls.pid)
        cls.s.close()
        cls.clock.close()

    def wait_new_picture(self, old, timeout=RENDER_WAIT):
        return S.wait_for("a new wallpaper",
                          lambda: (lambda v: v if v and v != old else None)(self.s.showing()), timeout, 0.2)

    def check_picture(self, showing, date, size):
        key, path = showing.split("\n")
        self.assertEqual(key, "%s|%dx%d" % (date, *size))
        with Image.open(path) as im:
            self.assertEqual((im.format, im.size), ("JPEG", size))
        self.assertEqual(self.s.gsetting("picture-uri"), "'%s'" % S.file_uri(path))

    def check_released(self):
        pid = type(self).pid
        S.wait_for("no engine process left", lambda: not engine_processes(pid), RELEASE_WAIT, 0.5)
        self.assertTrue(S.alive(pid), "the program itself stays")
        # It stays gone while nothing is due.
        time.sleep(3)
        self.assertEqual(engine_processes(pid), [])

    def show_again(self):
        out = self.s.run([self.s.installed, "--show-again"], timeout=30)
        self.assertEqual(out.returncode, 0, out.stderr)

    def test_1_after_the_first_picture_no_engine_is_left(self):
        s = self.s
        first = s.start(PROGRAM)
        self.assertEqual(S.wait_exit(first.pid, 60), 0)
        type(self).pid = S.wait_for("the installed copy", lambda: S.running_from(s.installed), 30)[0]
        self.check_picture(self.wait_new_picture(None), S.today_ist(), FIRST_SCREEN)
        self.check_released()

    def test_2_show_again_brings_a_new_picture(self):
        before = self.s.showing()
        self.show_again()
        self.check_picture(self.wait_new_picture(before), S.today_ist(), FIRST_SCREEN)
        self.check_released()

    def test_3_web_process_killed_in_a_render_then_the_next_try_draws(self):
        # Killed once the page says the render began: past the web process's
        # start (WebKit ends the whole program when one dies before it has
        # sent its process id) and before the page says it has drawn.
        self.trace.kill_mid_render(type(self).pid, self.show_again, RENDER_WAIT)
        after_kill = self.s.showing()
        self.show_again()
        self.check_picture(self.wait_new_picture(after_kill), S.today_ist(), FIRST_SCREEN)
        self.check_released()

    def test_4_screen_size_change_brings_a_new_picture(self):
        before = self.s.showing()
        self.s.set_mode(*SECOND_SCREEN)
        self.check_picture(self.wait_new_picture(before, TICK_WAIT), S.today_ist(), SECOND_SCREEN)
        self.check_released()

    def test_5_the_next_day_brings_a_new_picture(self):
        before = self.s.showing()
        today = datetime.date.fromisoformat(before.split("|", 1)[0])
        self.clock.set(1)
        new = self.wait_new_picture(before, TICK_WAIT)
        self.check_picture(new, (today + datetime.timedelta(days=1)).isoformat(), SECOND_SCREEN)
        self.check_released()
