"""A throw-away desktop session for the real program: an Xvfb screen, a
session bus, and private data, config, runtime and home folders.

Used by the end-to-end tests and by `make run` on a machine without a desktop.
"""

import ctypes
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import urllib.parse
from datetime import datetime, timedelta, timezone

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from missing import missing  # noqa: E402,F401  (the test files use it through here)
import homes  # noqa: E402
from steps import Steps, wait_for  # noqa: E402,F401

import bus  # noqa: E402

IST = timezone(timedelta(hours=5, minutes=30))
DATA_NAME = "Venrald Selvary"
INSTALLED_NAME = "selvary"
AUTOSTART_NAME = "VenraldSelvary.desktop"
APP_ID = "org.venrald.Selvary"
MENU_ENTRY_NAME = APP_ID + ".desktop"
INDICATOR_PATH = "/org/ayatana/NotificationItem/venrald_selvary/Menu"
PR_SET_CHILD_SUBREAPER = 36
INTROSPECT_WAIT = 5


def today_ist():
    return datetime.now(IST).strftime("%Y-%m-%d")


def adopt_orphans():
    """Makes this process the one that collects the exit status of programs
    that its children start and leave behind (the installed copy that a first
    start launches), so a test can read how they ended."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def need_program(program):
    """Skips a test class when the program has not been built (fails in CI);
    otherwise adopts orphans (below), as every class that starts it needs."""
    if not os.access(program, os.X_OK):
        missing("no program at " + program)
    adopt_orphans()


def wait_exit(pid, timeout):
    """Exit code of a child or adopted process, or None when it still runs."""
    end = time.monotonic() + timeout
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status)
        if time.monotonic() > end:
            return None
        time.sleep(0.1)


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def processes():
    """(pid, parent pid, command name, executable) of every process we may see."""
    out = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                stat = f.read()
            comm = stat[stat.index("(") + 1 : stat.rindex(")")]
            ppid = int(stat.rsplit(")", 1)[1].split()[1])
            try:
                exe = os.readlink("/proc/%s/exe" % name)
            except OSError:
                exe = ""
            out.append((int(name), ppid, comm, exe))
        except (OSError, ValueError):
            continue
    return out


def descendants(pid):
    procs = processes()
    found, frontier = [], {pid}
    while frontier:
        nxt = {p for p, pp, _, _ in procs if pp in frontier}
        found += [x for x in procs if x[0] in nxt]
        frontier = nxt
    return found


def web_processes(pid):
    return [p for p, _, comm, _ in descendants(pid) if comm.startswith("WebKitWebProces")]


def running_from(path):
    """Pids of processes whose executable is the file at path."""
    real = os.path.realpath(path)
    return [p for p, _, _, exe in processes() if exe == real]


def json_lines(path):
    """The objects a stand-in service wrote to path, one a line; none while
    it has written nothing."""
    try:
        with open(path, encoding="utf-8") as f:
            return [json.loads(line) for line in f]
    except OSError:
        return []


def expect_ready(p):
    """Waits until a stand-in service started with its output on a pipe says
    it owns its name."""
    line = p.stdout.readline().strip()
    if line != "ready":
        raise RuntimeError("%s said %r" % (p.args[0], line))
    return p


class RenderTrace:
    """The page's steps as the program writes them down when asked to
    (SELVARY_RENDER_TRACE): "ready", "began KEY", "drawn KEY", "failed KEY",
    one a line, as they happen. Set up before the program starts."""

    VARIABLE = "SELVARY_RENDER_TRACE"
    # A render is well under way when the page says it began; the kill must
    # come before it ends, so the trace is read often.
    STEP = 0.005

    def __init__(self, session):
        self.path = os.path.join(session.root, "render-trace.txt")
        session.env[self.VARIABLE] = self.path

    def lines(self):
        try:
            with open(self.path, encoding="utf-8") as f:
                return f.read().splitlines()
        except OSError:
            return []

    def kill_mid_render(self, pid, ask, timeout, attempts=5):
        """Asks for a render (ask()), kills the program's web processes the
        moment the page says it began, and waits until the page is loaded
        again. Done when the page never said that render was drawn; a render
        that ended before the kill came is asked for again. Returns the
        killed processes."""
        for attempt in range(attempts):
            if attempt:
                print("\n  the render ended before the kill; asked again", file=sys.stderr)
            seen = len(self.lines())
            ask()
            began = wait_for("the page to begin a render",
                             lambda: [i for i, line in enumerate(self.lines()) if i >= seen and
                                      line.startswith("began ")], timeout, self.STEP)[0]
            web = web_processes(pid)
            for p in web:
                os.kill(p, signal.SIGKILL)
            # A killed render's page is loaded again; one that was drawn may
            # have ended, and an engine that was idle is not brought back.
            after = wait_for("the page to load again", lambda: (lambda rest: rest if "ready" in rest or any(
                line.startswith("drawn ") for line in rest) else None)(self.lines()[began + 1:]), timeout, 0.1)
            if not any(line.startswith("drawn ") for line in after):
                return web
        raise AssertionError("every render of %d ended before its web process was killed" % attempts)


class Session:
    """Xvfb plus private folders. The session bus is the one this process runs
    under (dbus-run-session), or a private one started here when there is none
    or when own_bus is set (a user's own session bus is never borrowed)."""

    def __init__(self, width=1920, height=1080, root=None, own_bus=False, dpi=None):
        self.root = root or homes.make_root("e2e-")
        self.local = os.path.join(self.root, "local")
        self.config = os.path.join(self.root, "config")
        self.runtime = os.path.join(self.root, "runtime")
        self.home = os.path.join(self.root, "home")
        self.share = os.path.join(self.root, "share")
        self.bin = os.path.join(self.root, "bin")
        self.opened = os.path.join(self.root, "opened.txt")
        # The program's data folder where it should find it; a test of other
        # layouts sets its own.
        self.data = os.path.join(self.local, DATA_NAME)
        for d in (self.local, self.config, self.runtime, self.home, self.share, self.bin):
            os.makedirs(d, exist_ok=True)
        os.chmod(self.runtime, 0o700)
        # The default handler for web addresses: writes down what it was asked
        # to open instead of starting a browser.
        opener = os.path.join(self.bin, "xdg-open")
        with open(opener, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % self.opened)
        os.chmod(opener, 0o755)
        self.xvfb = None
        self.bus = None
        self.display = None
        self.env = None
        self.dpi = dpi
        self._start(width, height, own_bus)

    def _start(self, width, height, own_bus):
        r, w = os.pipe()
        # A stated DPI is the screen's physical size. Xvfb's RandR output
        # reports none and GDK then assumes 96 DPI; without RandR, GDK reads
        # the screen's own millimetres.
        physical = ["-dpi", str(self.dpi), "-extension", "RANDR"] if self.dpi else []
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp"]
            + physical, pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        env = dict(os.environ)
        for k in ("WAYLAND_DISPLAY", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CURRENT_DESKTOP"):
            env.pop(k, None)
        env.update({
            "DISPLAY": self.display,
            "LOCALAPPDATA": self.local,
            "XDG_CONFIG_HOME": self.config,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_DATA_HOME": self.share,
            "HOME": self.home,
            "GSETTINGS_BACKEND": "keyfile",
            "PATH": self.bin + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
            "NO_AT_BRIDGE": "1",
        })
        if own_bus or not env.get("DBUS_SESSION_BUS_ADDRESS"):
            self.bus = subprocess.Popen(
                bus.daemon_command(),
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.stdout.readline().strip()
        self.env = env

    def close(self, keep=False):
        for p in (self.xvfb, self.bus):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        if not keep:
            shutil.rmtree(self.root, ignore_errors=True)

    # The program's files.
    @property
    def installed(self):
        return os.path.join(self.data, INSTALLED_NAME)

    @property
    def autostart(self):
        return os.path.join(self.config, "autostart", AUTOSTART_NAME)

    @property
    def menu_entry(self):
        return os.path.join(self.share, "applications", MENU_ENTRY_NAME)

    def pictures(self):
        if not os.path.isdir(self.data):
            return []
        return sorted(os.path.join(self.data, n) for n in os.listdir(self.data)
                      if re.fullmatch(r"quote-\d+\.jpg", n))

    def showing(self):
        try:
            with open(os.path.join(self.data, "showing.txt"), encoding="utf-8") as f:
                return f.read()
        except OSError:
            return None

    def gsetting(self, key):
        out = subprocess.run(["gsettings", "get", "org.gnome.desktop.background", key],
                             env=self.env, capture_output=True, text=True, check=True)
        return out.stdout.strip()

    def use_test_browser(self, data_home):
        """Makes a test program the user's default handler for web addresses,
        found the way the desktop finds it, by the real xdg-open: a desktop
        entry under data_home and mimeapps.list. It writes down what it was
        given, as the stand-in xdg-open does."""
        os.remove(os.path.join(self.bin, "xdg-open"))
        handler = os.path.join(self.bin, "test-browser")
        with open(handler, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % self.opened)
        os.chmod(handler, 0o755)
        apps = os.path.join(data_home, "applications")
        os.makedirs(apps, exist_ok=True)
        with open(os.path.join(apps, "test-browser.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Test browser\nExec=%s %%u\n"
                    "MimeType=x-scheme-handler/https;x-scheme-handler/http;\n" % handler)
        with open(os.path.join(self.config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nx-scheme-handler/https=test-browser.desktop\n"
                    "x-scheme-handler/http=test-browser.desktop\n")

    def opened_links(self):
        try:
            with open(self.opened) as f:
                return f.read().splitlines()
        except OSError:
            return []

    # Starting and driving.
    def start(self, program, **kw):
        return subprocess.Popen([program], env=self.env, stdout=subprocess.DEVNULL,
                                stderr=kw.pop("stderr", subprocess.DEVNULL), **kw)

    def run(self, args, **kw):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, **kw)

    def service(self, args):
        """Starts a stand-in service on this session's bus once it owns its name."""
        return expect_ready(subprocess.Popen(args, env=self.env, stdout=subprocess.PIPE, text=True))

    def set_mode(self, width, height):
        """Switches the screen to a new size (Xvfb cannot grow past the size it
        started with)."""
        name = "%dx%d_sv" % (width, height)
        out = self.run(["xrandr", "--query"], check=True).stdout
        output = re.search(r"^(\S+) connected", out, re.M).group(1)
        if name not in out:
            # A mode line; Xvfb ignores the timings.
            self.run(["xrandr", "--newmode", name, "60", str(width), str(width + 8), str(width + 16),
                      str(width + 24), str(height), str(height + 1), str(height + 2), str(height + 3)],
                     check=True)
            self.run(["xrandr", "--addmode", output, name], check=True)
        self.run(["xrandr", "--output", output, "--mode", name], check=True)

    def press(self, win, key):
        """Gives a window the keyboard focus and presses and releases a key, as a
        user does. The key goes through the server (XTEST) to whichever window
        has the focus, so its release is sent even when the press closes the
        window; a key left down would repeat into the next window to show."""
        self.run(["xdotool", "windowfocus", "--sync", win], check=True)
        self.run(["xdotool", "key", "--clearmodifiers", key], check=True)

    def screenshot(self, path):
        self.run(["import", "-window", "root", "-display", self.display, path], check=True)

    # The tray, over its D-Bus menu.
    def bus_call(self, dest, path, method, *args, timeout=20):
        try:
            out = self.run(["gdbus", "call", "--session", "--dest", dest, "--object-path", path,
                            "--method", method, "--", *args], timeout=timeout)
        except subprocess.TimeoutExpired:
            raise RuntimeError("%s gave no answer to %s in %d s" % (dest, method, timeout))
        if out.returncode != 0:
            raise RuntimeError(out.stderr.strip())
        return out.stdout.strip()

    def bus_name_of(self, pid):
        names = self.bus_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames")
        for name in re.findall(r"'(:[0-9.]+)'", names):
            try:
                owner = self.bus_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                      "org.freedesktop.DBus.GetConnectionUnixProcessID", name)
            except RuntimeError:
                continue
            if re.search(r"\b%d\b" % pid, owner):
                try:
                    # Any path of a GDBus connection answers Introspect: the
                    # menu is there only when its interface is listed.
                    # Briefly: a connection that serves nothing (the
                    # accessibility bridge's, when it is loaded) never answers.
                    xml = self.bus_call(name, INDICATOR_PATH, "org.freedesktop.DBus.Introspectable.Introspect",
                                        timeout=INTROSPECT_WAIT)
                    if "com.canonical.dbusmenu" in xml:
                        return name
                except RuntimeError:
                    continue
        return None

    def tray(self, pid, timeout=60):
        name = wait_for("the tray menu of %d on the session bus" % pid, lambda: self.bus_name_of(pid), timeout, 0.5)
        return Tray(self, name)


class Tray:
    """The indicator as a tray host sees it: its StatusNotifierItem properties
    and its menu (com.canonical.dbusmenu)."""

    def __init__(self, session, name):
        self.session = session
        self.name = name

    def item_property(self, prop):
        text = self.session.bus_call(self.name, INDICATOR_PATH.rsplit("/", 1)[0],
                                     "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", prop)
        m = re.fullmatch(r"\(<'((?:[^'\\]|\\.)*)'>,\)", text)
        return m.group(1) if m else text

    def layout(self):
        """[(id, label, enabled, is separator)] of the menu's rows, top to bottom."""
        text = self.session.bus_call(self.name, INDICATOR_PATH, "com.canonical.dbusmenu.GetLayout",
                                     "0", "-1", "[]")
        rows = []
        for m in re.finditer(r"<\((\d+), \{([^}]*)\}, @av \[\]\)>", text):
            props = m.group(2)
            label = re.search(r"'label': <'((?:[^'\\]|\\.)*)'>", props) or \
                re.search(r"'label': <\"((?:[^\"\\]|\\.)*)\">", props)
            rows.append((int(m.group(1)), label.group(1) if label else "",
                         "'enabled': <false>" not in props, "'separator'" in props))
        return rows

    def click(self, label):
        for ident, text, _, _ in self.layout():
            if text == label:
                self.session.bus_call(self.name, INDICATOR_PATH, "com.canonical.dbusmenu.Event",
                                      str(ident), "clicked", "<int32 0>", "0")
                return
        raise KeyError(label)


def file_uri(path):
    return "file://" + urllib.parse.quote(path)


def terminate(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def end_left_over(pid):
    """Kills a program that a test left running, if any, and collects how it
    ended."""
    if pid and alive(pid):
        terminate(pid)
        wait_exit(pid, 10)
