"""What a program's windows say, read through the accessibility bus (AT-SPI)
as a screen reader hears it: for each window, its title and the texts of the
labels, buttons and text fields in it.

The program shows its accessibility tree only when GTK loads its AT-SPI
bridge, so its session must not set NO_AT_BRIDGE, and the accessibility bus
(at-spi2-core) must run in the session's environment: start_bus starts it
before the program. (Started on demand by a private session bus instead, it
would inherit that bus daemon's environment, a home and runtime folder that
are not the session's.) The reading runs in a child process with the
session's environment, so it finds that session's buses.

    start_bus(env)                -> the launcher's process; terminate it at the end
    windows(env, title, timeout)  -> [texts of each window with that title]
    wait_for_text(env, title, wanted, timeout)
    /usr/bin/python3 atspi.py TITLE TIMEOUT   (prints windows() as JSON)
"""

import json
import os
import subprocess
import sys
import time

PYTHON = "/usr/bin/python3"
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
BUS_NAME = "org.a11y.Bus"
BUS_WAIT = 20
# The accessible name GTK gives a message dialog of the information kind,
# whatever its title.
INFO_MESSAGE = "Information"
# A bound on the tree's depth and size: a window of a few widgets is walked
# whole; anything beyond is not this program's small window.
MAX_DEPTH = 30
MAX_NODES = 2000
# A pause between looks while the window is not there yet.
STEP = 0.3


def _bus_owned(env):
    out = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                          "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", BUS_NAME],
                         env=env, capture_output=True, text=True, timeout=10)
    return out.stdout.strip() == "(true,)"


def start_bus(env):
    """Starts the accessibility bus launcher with the session's environment
    and waits until it owns its name on the session bus."""
    p = subprocess.Popen([LAUNCHER, "--launch-immediately"], env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    end = time.monotonic() + BUS_WAIT
    while not _bus_owned(env):
        if p.poll() is not None or time.monotonic() > end:
            p.kill()
            p.wait()
            raise RuntimeError("the accessibility bus did not start")
        time.sleep(STEP)
    return p


def windows(env, title, timeout=20):
    """The texts (in tree order) of every window titled `title`, once at least
    one such window has any text; [] when none has by the timeout."""
    out = subprocess.run([PYTHON, os.path.abspath(__file__), title, str(timeout)], env=env,
                         capture_output=True, text=True, timeout=timeout + 30)
    if out.returncode != 0:
        raise RuntimeError("reading the accessibility tree failed: " + out.stderr.strip()[-2000:])
    return json.loads(out.stdout)


def wait_for_text(env, title, wanted, timeout=20):
    """Polls until a window titled `title` says `wanted` (one of its texts
    equals it); returns that window's texts, or the last ones seen."""
    end = time.monotonic() + timeout
    seen = []
    while True:
        seen = windows(env, title, max(1.0, end - time.monotonic()))
        for texts in seen:
            if wanted in texts:
                return texts
        if time.monotonic() > end:
            return seen[0] if seen else []
        time.sleep(STEP)


# --- the child: runs in the session's environment ---------------------------

def _texts_of(node):
    texts, stack, count = [], [(node, 0)], 0
    while stack and count < MAX_NODES:
        n, depth = stack.pop()
        count += 1
        try:
            text = n.get_text_iface()
            value = text.get_text(0, text.get_character_count()) if text else ""
            name = n.get_name() or ""
        except Exception:  # a node that went away while it was read
            continue
        # A label's text and its name are the same words: say them once.
        for t in (name, value):
            if t and t not in texts[-1:]:
                texts.append(t)
        if depth < MAX_DEPTH:
            kids = [n.get_child_at_index(i) for i in range(n.get_child_count())]
            stack.extend((k, depth + 1) for k in reversed(kids) if k is not None)
    return texts


def _read(title, Atspi):
    found = []
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None:
            continue
        for j in range(app.get_child_count()):
            win = app.get_child_at_index(j)
            if win is not None and win.get_name() == title:
                texts = _texts_of(win)
                found.append(texts[1:] if texts[:1] == [title] else texts)
    return found


def _main():
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    Atspi.init()
    title, timeout = sys.argv[1], float(sys.argv[2])
    end = time.monotonic() + timeout
    while True:
        found = _read(title, Atspi)
        if any(found) or time.monotonic() > end:
            break
        time.sleep(STEP)
    json.dump(found, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    _main()
