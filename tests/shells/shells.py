"""What the tests of the real desktop shells share: processes that are always
ended, the program's set of pictures, and a screenshot compared with the pages
each monitor should show."""

import os
import re
import shutil
import signal
import subprocess
import sys
import time

from PIL import Image, ImageChops, ImageStat

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, ".."))

import session as S  # noqa: E402
from missing import missing  # noqa: E402,F401
from test_monitors import decode  # noqa: E402

BUILD = os.environ.get("SELVARY_BUILD", os.path.join(HERE, "..", "..", "build"))
PROGRAM = os.path.abspath(os.path.join(BUILD, "selvary"))
# Screenshots and logs of a run are kept here for a person to look at.
KEEP = os.path.abspath(os.environ.get("SHELLS_KEEP", os.path.join(HERE, "..", "..", "build", "shells")))
RENDER_WAIT = 180
STOP_WAIT = 5
# How long a screenshot may take to settle on the pages (the shell fades the
# new background in; a notice may cover a corner for a few seconds).
SHOW_WAIT = 60
# Mean difference (0..255, grey) between a monitor's rectangle on screen and its
# page. Seen on GNOME Shell: the right page 0.2-0.5 (a notice over a corner
# included); the page moved by 30 pixels 4, by 20 pixels 3.4; the other
# monitor's page 14.
SAME_PAGE = 2
# "day|WxH+X+Y*scale=name,..." (scale only when not 1) the key of a set made for several monitors.
MONITOR = re.compile(r"(\d+)x(\d+)\+(-?\d+)\+(-?\d+)(?:\*([\d.]+))?(?:=(.*))?")


# Every Processes not yet closed, for a runner that is stopped midway.
OPEN = []


def close_all():
    for procs in list(OPEN):
        procs.close()


class Processes:
    """Every process a test starts, each in a process group of its own, ended
    at the close whatever happened. This process adopts orphans, so whatever
    they leave behind (a daemon, the program's installed copy) is ended too."""

    def __init__(self, logs):
        self.logs = logs
        self.started = []
        shutil.rmtree(logs, ignore_errors=True)
        os.makedirs(logs)
        S.adopt_orphans()
        OPEN.append(self)

    def start(self, name, args, env, **kw):
        log = open(os.path.join(self.logs, name + ".log"), "ab")
        kw.setdefault("stdout", log)
        p = subprocess.Popen(args, env=env, stderr=log, start_new_session=True, **kw)
        log.close()
        self.started.append(p)
        return p

    def close(self):
        for p in reversed(self.started):
            _signal_group(p.pid, signal.SIGTERM)
        end = time.monotonic() + STOP_WAIT
        for p in self.started:
            try:
                p.wait(max(0.1, end - time.monotonic()))
            except subprocess.TimeoutExpired:
                pass
            _signal_group(p.pid, signal.SIGKILL)
            try:
                p.wait(STOP_WAIT)
            except subprocess.TimeoutExpired:
                pass
        # What left its group (a daemon of its own session, a service the bus
        # started, an X server) is still ours: asked to end, then made to.
        for sig in (signal.SIGTERM, signal.SIGKILL):
            left = [pid for pid, _, _, _ in S.descendants(os.getpid())]
            for pid in left:
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            end = time.monotonic() + STOP_WAIT
            for pid in left:
                _wait_gone(pid, end)
        self.started = []
        if self in OPEN:
            OPEN.remove(self)


def _wait_gone(pid, end):
    """Waits until a process has ended, collecting it when it is ours (a
    child, or an orphan we adopted)."""
    while S.alive(pid) and time.monotonic() < end:
        try:
            os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:
            pass
        time.sleep(0.1)
    try:
        os.waitpid(pid, os.WNOHANG)
    except ChildProcessError:
        pass


def _signal_group(pid, sig):
    try:
        os.killpg(pid, sig)
    except (ProcessLookupError, PermissionError):
        pass


def need(*tools):
    for tool in tools:
        if not shutil.which(tool) and not os.path.exists(tool):
            missing("%s is not installed (make test-shells installs deps/shells-apt.txt)" % tool)


def monitors_of(key):
    """[(name, w, h, x, y, scale)] that a set's key names."""
    out = []
    for part in key.split("|", 1)[1].split(","):
        m = MONITOR.fullmatch(part)
        if not m:
            raise ValueError("not a monitor in the key %r: %r" % (key, part))
        w, h, x, y = (int(m.group(i)) for i in range(1, 5))
        out.append((m.group(6), w, h, x, y, float(m.group(5) or 1)))
    return out


def wait_set(data, count, what, timeout=RENDER_WAIT, accept=lambda key: True):
    """(key, pictures) once showing.txt names a set of count monitors for
    which accept(key) holds; fails with what the program showed meanwhile."""
    path = os.path.join(data, "showing.txt")

    def probe():
        try:
            with open(path, encoding="utf-8") as f:
                lines = f.read().split("\n")
        except OSError:
            return None
        key = lines[0]
        if "|" not in key or len(key.split("|", 1)[1].split(",")) != count or not accept(key):
            return None
        files = [l for l in lines[1:] if l]
        return (key, files) if all(os.path.exists(f) for f in files) else None

    try:
        return S.wait_for("the pictures of " + what, probe, timeout, 0.5)
    except TimeoutError:
        try:
            with open(path, encoding="utf-8") as f:
                seen = f.read()
        except OSError:
            seen = None
        raise AssertionError("no set of pictures for %s in %d s; showing.txt says %r" % (what, timeout, seen))


def page_for(files, w, h):
    """The picture of the set drawn at w x h."""
    for f in files:
        with Image.open(f) as im:
            if im.size == (w, h):
                return f
    raise AssertionError("no page of %dx%d among %s" % (w, h, files))


def difference(shot, rect, page, leave_out=None):
    """Mean grey difference between rect (x, y, w, h) of the screenshot and
    the page scaled to its size; leave_out (x, y, w, h, in the rectangle) is
    not counted."""
    x, y, w, h = rect
    part = shot.crop((x, y, x + w, y + h)).convert("L")
    with Image.open(page) as im:
        want = im.convert("L").resize((w, h), Image.BILINEAR) if im.size != (w, h) else im.convert("L")
    diff = ImageChops.difference(part, want)
    if leave_out:
        lx, ly, lw, lh = leave_out
        diff.paste(0, (lx, ly, lx + lw, ly + lh))
        counted = w * h - lw * lh
    else:
        counted = w * h
    return sum(ImageStat.Stat(diff).sum) / counted


def wait_shown(take, shot_path, monitors, leave_out):
    """Takes screenshots (take(path)) until every monitor (name, rect, page)
    shows its page; returns {name: difference} of the last one, which stays at
    shot_path. Says how it went, and what a monitor showed instead."""
    start = time.monotonic()
    shots = 0
    while True:
        take(shot_path)
        shots += 1
        with Image.open(shot_path) as shot:
            shot = shot.convert("RGB")
            diffs = {name: difference(shot, rect, page, leave_out(name, rect))
                     for name, rect, page in monitors}
            wrong = {name: mean_colour(shot, rect) for name, rect, _ in monitors if diffs[name] >= SAME_PAGE}
        done = not wrong or time.monotonic() > start + SHOW_WAIT
        if done or shots == 1:
            print("\n  screenshot %d after %.0f s: " % (shots, time.monotonic() - start) +
                  ", ".join("%s differs from its page by %.2f" % kv for kv in diffs.items()) +
                  "".join("; %s shows a mean colour of %s" % kv for kv in wrong.items()),
                  end=" ", file=sys.stderr)
        if done:
            return diffs
        time.sleep(2)


def mean_colour(shot, rect):
    x, y, w, h = rect
    return tuple(round(c) for c in ImageStat.Stat(shot.crop((x, y, x + w, y + h))).mean)


def keep(path, name):
    """Copies a file into the folder a person reads after the run."""
    os.makedirs(KEEP, exist_ok=True)
    dest = os.path.join(KEEP, name)
    shutil.copy(path, dest)
    return dest
