"""Wine sessions for the Windows program's tests: prefixes, their screens,
and what a test asks of them (the registry, processes, windows, messages).

A run makes one pristine Wine prefix (wineboot, about 10 s) and hands each
test class a fresh copy of it under build/windows/wine/run/, with its own
Xvfb screen. The copy links the template's files instead of copying them
(some 700 MB of Wine's own programs and libraries, which nothing writes
after wineboot) and copies the registry files, which wineserver rewrites;
what a test's programs write are new files of their own. A prefix is ended
with `wineserver -k`: killing one Wine process with a signal ends its
prefix's whole Wine session.
"""

import os
import re
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from missing import missing  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BUILD = os.path.join(ROOT, "build", "windows")
WINE_ROOT = os.path.join(BUILD, "wine")
TEMPLATE = os.path.join(WINE_ROOT, "template")
RUNS = os.path.join(WINE_ROOT, "run")
HOME = os.path.join(WINE_ROOT, "home")

PROGRAM = os.path.join(BUILD, "Selvary.exe")
PROBE = os.path.join(BUILD, "selvary-probe.exe")
STANDIN = os.path.join(BUILD, "webview2-standin")

# What the program names on Windows.
DATA_NAME = "Venrald Selvary"
INSTALLED_NAME = "Selvary.exe"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
RUN_VALUE = "VenraldSelvary"
DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
CAPTION = "Venrald Selvary"
TRAY_TITLE = "Wine System Tray"

# The screen every session gets: not a common size, so a picture of the
# right size cannot come from a default.
SCREEN = (1600, 900)
WINE_ENV = {
    "WINEDEBUG": "-all",
    # No .NET and no Gecko: wineboot would offer to download them.
    "WINEDLLOVERRIDES": "mscoree,mshtml=",
}
BOOT_LIMIT = 120
WINE_CALL_LIMIT = 60
STOP_LIMIT = 30


def wait_for(what, probe, timeout, step=0.2):
    """Polls probe() until it gives something true; returns it, or raises."""
    end = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise TimeoutError("gave up waiting for " + what)
        time.sleep(step)


def need(path, what):
    if not os.path.exists(path):
        missing("no %s at %s (make windows builds it)" % (what, path))


def base_env(display, prefix, extra_path=(), home=HOME):
    """The environment of every Wine process: nothing of the caller's desktop,
    data or config folders (Wine would hand them on to Windows programs)."""
    env = {
        "PATH": os.pathsep.join(list(extra_path) + ["/usr/bin", "/bin"]),
        "HOME": home,
        "USER": os.environ.get("USER") or "root",
        "LANG": "C.UTF-8",
        "DISPLAY": display,
        "WINEPREFIX": prefix,
    }
    env.update(WINE_ENV)
    return env


def _kill_server(env):
    subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=STOP_LIMIT)
    subprocess.run(["wineserver", "-w"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=STOP_LIMIT)


def wine_version():
    return subprocess.run(["wine", "--version"], capture_output=True, text=True, timeout=WINE_CALL_LIMIT,
                          env=base_env("", TEMPLATE)).stdout.strip()


def make_template():
    """Makes the pristine prefix once; later calls find it, until another
    Wine is installed."""
    ready = os.path.join(TEMPLATE, ".ready")
    version = wine_version()
    try:
        with open(ready) as f:
            if f.read() == version:
                return TEMPLATE
    except OSError:
        pass
    shutil.rmtree(TEMPLATE, ignore_errors=True)
    os.makedirs(HOME, exist_ok=True)
    env = base_env("", TEMPLATE)
    del env["DISPLAY"]
    subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=BOOT_LIMIT, check=True)
    # wineboot returns before wineserver has written the registry.
    subprocess.run(["wineserver", "-w"], env=env, timeout=BOOT_LIMIT, check=True)
    # wineboot links the user's Desktop, Downloads and the like to the Linux
    # home; each prefix gets folders of its own instead, as a new Windows
    # user does.
    for folder, subdirs, _ in os.walk(os.path.join(TEMPLATE, "drive_c", "users")):
        for d in subdirs:
            link = os.path.join(folder, d)
            if os.path.islink(link) and os.path.realpath(link) == os.path.realpath(HOME):
                os.remove(link)
                os.mkdir(link)
    with open(ready, "w") as f:
        f.write(version)
    return TEMPLATE


class Display:
    """An Xvfb screen of its own."""

    def __init__(self, width, height):
        r, w = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(STOP_LIMIT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Prefix:
    """A fresh copy of the template prefix on its own Xvfb screen, with a
    stand-in xdg-open early on PATH that writes down what it is asked to open
    (Wine's ShellExecute of a web address ends there)."""

    def __init__(self, name, width=SCREEN[0], height=SCREEN[1]):
        template = make_template()
        self.root = os.path.join(RUNS, name)
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(self.root)
        self.path = os.path.join(self.root, "prefix")
        subprocess.run(["cp", "-al", template, self.path], check=True)
        os.remove(os.path.join(self.path, ".ready"))
        for reg in ("system.reg", "user.reg", "userdef.reg"):
            f = os.path.join(self.path, reg)
            os.remove(f)
            shutil.copy2(os.path.join(template, reg), f)
        self.bin = os.path.join(self.root, "bin")
        self.opened = os.path.join(self.root, "opened.txt")
        os.makedirs(self.bin)
        opener = os.path.join(self.bin, "xdg-open")
        with open(opener, "w") as f:
            f.write('#!/bin/sh\n# Stand-in for the desktop\'s xdg-open: writes down the link.\n'
                    'printf "%%s\\n" "$1" >> "%s"\n' % self.opened)
        os.chmod(opener, 0o755)
        self.display = Display(width, height)
        self.screen = (width, height)
        home = os.path.join(self.root, "home")
        os.makedirs(home)
        self.env = base_env(self.display.name, self.path, [self.bin], home)
        self.user = self._user()
        self.local = os.path.join(self.path, "drive_c", "users", self.user, "AppData", "Local")
        self.data = os.path.join(self.local, DATA_NAME)
        self.installed = os.path.join(self.data, INSTALLED_NAME)
        self.downloads = os.path.join(self.path, "drive_c", "users", self.user, "Downloads")

    def _user(self):
        users = [u for u in os.listdir(os.path.join(self.path, "drive_c", "users")) if u != "Public"]
        if len(users) != 1:
            raise RuntimeError("the template prefix has users %r" % users)
        return users[0]

    def close(self):
        try:
            _kill_server(self.env)
        finally:
            self.display.close()

    # Paths on both sides.
    def windows_path(self, unix):
        """The C: path of a file in the prefix's drive_c, else its Z: path."""
        drive_c = os.path.join(self.path, "drive_c")
        rel = os.path.relpath(unix, drive_c)
        if not rel.startswith(".."):
            return "C:\\" + rel.replace("/", "\\")
        return "Z:" + os.path.abspath(unix).replace("/", "\\")

    def unix_path(self, windows):
        m = re.match(r"^([A-Za-z]):\\(.*)$", windows)
        if not m:
            raise ValueError("not a drive path: %r" % windows)
        rest = m.group(2).replace("\\", "/")
        if m.group(1).upper() == "C":
            return os.path.join(self.path, "drive_c", rest)
        if m.group(1).upper() == "Z":
            return "/" + rest
        raise ValueError("no drive %s in the prefix" % m.group(1))

    # Running Windows programs.
    def start(self, program, *args, extra_env=None):
        """Starts a Windows program (a Unix path) under Wine, its output in the
        prefix's folder; returns the Popen."""
        env = dict(self.env, **(extra_env or {}))
        with open(os.path.join(self.root, "wine-%d.log" % time.monotonic_ns()), "w") as log:
            return subprocess.Popen(["wine", self.windows_path(program), *args], env=env,
                                    stdout=log, stderr=subprocess.STDOUT, cwd=self.root)

    def run(self, args, timeout=WINE_CALL_LIMIT):
        """Runs wine with args to the end; returns the CompletedProcess (text)."""
        return subprocess.run(["wine", *args], env=self.env, capture_output=True, timeout=timeout,
                              cwd=self.root)

    def probe(self, *args):
        need(PROBE, "probe program")
        out = self.run([self.windows_path(PROBE), *args])
        return out.returncode, out.stdout.decode("utf-8", "replace").replace("\r\n", "\n")

    def reg_query(self, key, value):
        """The data of a registry value, or None when it is not there."""
        out = self.run(["reg", "query", key, "/v", value])
        if out.returncode != 0:
            return None
        text = out.stdout.decode("utf-8", "replace")
        for line in text.splitlines():
            parts = re.split(r"\s{4}|\t", line.strip(), maxsplit=2)
            if len(parts) == 3 and parts[0] == value:
                return parts[2]
        return None

    def reg_type(self, key, value):
        out = self.run(["reg", "query", key, "/v", value])
        m = re.search(r"^\s*%s\s+(REG_\w+)" % re.escape(value), out.stdout.decode("utf-8", "replace"), re.M)
        return m.group(1) if m else None

    def windows_processes(self, name=INSTALLED_NAME):
        """Pids of this prefix's Wine processes whose Windows program file is
        called name (Wine puts the Windows path in the command line)."""
        pids = []
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open("/proc/%s/environ" % pid, "rb") as f:
                    env = f.read().split(b"\0")
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    argv = f.read().split(b"\0")
                with open("/proc/%s/stat" % pid) as f:
                    state = f.read().rsplit(")", 1)[1].split()[0]
            except OSError:
                continue
            if state == "Z" or ("WINEPREFIX=" + self.path).encode() not in env:
                continue
            program = argv[0].decode("utf-8", "replace").replace("\\", "/").rsplit("/", 1)[-1]
            if program.lower() == name.lower():
                pids.append(int(pid))
        return pids

    def opened_links(self):
        try:
            with open(self.opened) as f:
                return f.read().splitlines()
        except OSError:
            return []

    # The screen.
    def xdotool(self, *args, check=True):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                              check=check, timeout=WINE_CALL_LIMIT)

    def visible_windows(self):
        out = self.xdotool("search", "--onlyvisible", "--name", "", check=False)
        return [int(w) for w in out.stdout.split()]

    def window_named(self, title):
        out = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % re.escape(title), check=False)
        ids = out.stdout.split()
        return int(ids[0]) if ids else None

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True, timeout=WINE_CALL_LIMIT)

    # Messages: MessageBoxW's window, found by its title.
    def message(self, timeout):
        """The texts of the message box with the program's caption, once it
        is shown: (texts, {button title: (x, y)})."""
        def read():
            code, out = self.probe("dialog", CAPTION)
            if code != 0:
                return None
            texts, buttons = [], {}
            for line in out.splitlines():
                parts = line.split("\t")
                if parts[0] == "text":
                    texts.append(parts[1])
                elif parts[0] == "button" and len(parts) == 4:
                    buttons[parts[1].replace("&", "")] = (int(parts[2]), int(parts[3]))
            return (texts, buttons) if buttons else None
        return wait_for("a message box titled %r" % CAPTION, read, timeout, step=0.5)

    def click(self, x, y):
        self.xdotool("mousemove", str(x), str(y), "click", "1")


class Steps(unittest.TestCase):
    """Test steps that build on each other and run in the order of their
    names: a failed step skips the rest of its class."""
    failed = False

    def setUp(self):
        if type(self).failed:
            self.skipTest("an earlier step failed")

    def run(self, result=None):
        before = len(result.failures) + len(result.errors) if result else 0
        out = super().run(result)
        if result and len(result.failures) + len(result.errors) > before:
            type(self).failed = True
        return out
