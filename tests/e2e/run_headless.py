"""`make run` on a machine without a desktop: starts Selvary in a private X
session (Xvfb, its own session bus, folders under the given root), waits for
the first wallpaper, says where the picture and the state file are and how
long it took, then stops the program through its tray menu.

usage: run_headless.py PROGRAM ROOT
"""

import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import session as S  # noqa: E402

WIDTH, HEIGHT = 1920, 1080
WAIT = 180


def rss_mb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0.0


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: run_headless.py PROGRAM ROOT")
    program, root = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    if not os.access(program, os.X_OK):
        sys.exit("no program at %s: run `make build` first" % program)
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    S.adopt_orphans()
    # Its own bus even when the shell has one: the tray and the GSettings
    # traffic stay inside this throw-away session.
    s = S.Session(WIDTH, HEIGHT, root=root, own_bus=True)
    pid = None
    try:
        print("No desktop session here: starting Selvary under Xvfb %s (%dx%d) with its own session bus."
              % (s.display, WIDTH, HEIGHT))
        started = time.monotonic()
        first = s.start(program)
        first.wait(30)
        pid = S.wait_for("the installed copy", lambda: S.running_from(s.installed), 15)[0]
        showing = S.wait_for("the first wallpaper", s.showing, WAIT, 0.2)
        took = time.monotonic() - started
        key, picture = showing.split("\n")
        time.sleep(2)  # let the page settle before memory is read
        web = S.web_processes(pid)
        others = [(p, c) for p, _, c, _ in S.descendants(pid) if p not in web]
        print()
        print("Today's quote is on the desktop (%s), %.1f s after the start." % (key, took))
        print("  picture:        %s" % picture)
        print("  state file:     %s" % os.path.join(s.data, "showing.txt"))
        print("  installed copy: %s" % s.installed)
        print("  autostart:      %s" % s.autostart)
        print("  GSettings picture-uri: %s" % s.gsetting("picture-uri"))
        print("  resident memory: host %.0f MB, web process %s MB%s" % (
            rss_mb(pid), " + ".join("%.0f" % rss_mb(p) for p in web) or "?",
            "".join(", %s %.0f MB" % (c, rss_mb(p)) for p, c in others)))
        S.Tray(s, s.bus_name_of(pid)).click("Stop Selvary (until you next log in)")
        code = S.wait_exit(pid, 20)
        pid = None if code is not None else pid
        print("Stopped through the tray menu (exit code %s). The files stay under %s." % (code, root))
    finally:
        if pid and S.alive(pid):
            S.terminate(pid)
        s.close(keep=True)


if __name__ == "__main__":
    main(sys.argv)
