"""A desktop session for the real program: a virtual X server of a chosen size,
a session bus of its own and a fresh data folder, with helpers to start the
program, wait for its wallpaper, find its processes and read their costs.

Everything the session starts is ended by process id when it closes."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from serverproc import BUILD

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import bus  # noqa: E402
import homes  # noqa: E402

HOME_NAME = "Venrald Selvary"
STATE = "showing.txt"
INSTALLED = "selvary"
TICKS = os.sysconf("SC_CLK_TCK")


class DesktopSession:
    def __init__(self, width=1920, height=1080, program=None):
        self.program = program or os.path.join(BUILD, "selvary")
        if not os.path.exists(self.program):
            raise SystemExit(f"{self.program} is missing: run `make build` first")
        self.width, self.height = width, height
        self.top = homes.make_root("desk-")
        self.local = os.path.join(self.top, "local")
        self.data = os.path.join(self.local, HOME_NAME)
        self.state = os.path.join(self.data, STATE)
        self.installed = os.path.join(self.data, INSTALLED)
        runtime = os.path.join(self.top, "runtime")
        for d in (self.local, os.path.join(self.top, "config"), os.path.join(self.top, "home"), runtime):
            os.makedirs(d, exist_ok=True)
        os.chmod(runtime, 0o700)
        self.started = []  # every Popen of this session, ended at close
        self.namespaced = False

        # -displayfd: the server picks a free display and writes its number.
        r, w = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        display = b""
        while not display.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            display += chunk
        os.close(r)
        # Services the bus starts (the accessibility bus) keep to this session's home.
        bus_env = dict(os.environ, HOME=os.path.join(self.top, "home"), XDG_RUNTIME_DIR=runtime)
        self.bus = subprocess.Popen(bus.daemon_command(), env=bus_env,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = self.bus.stdout.readline().strip()
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.path.join(self.top, "home"),
            "DISPLAY": ":" + display.decode().strip(),
            "DBUS_SESSION_BUS_ADDRESS": address,
            "LOCALAPPDATA": self.local,
            "XDG_CONFIG_HOME": os.path.join(self.top, "config"),
            "XDG_DATA_HOME": os.path.join(self.top, "share"),
            "XDG_RUNTIME_DIR": runtime,
            "GSETTINGS_BACKEND": "keyfile",
            "GDK_BACKEND": "x11",
            "NO_AT_BRIDGE": "1",
            "LANG": "C.UTF-8",
        }

    # --- the program -----------------------------------------------------

    def start(self, exe=None, extra_env=None, wrap=()):
        """Starts the program (by default the build's copy, which installs itself
        and hands over to the installed copy) and returns its Popen."""
        env = dict(self.env, **(extra_env or {}))
        with open(os.path.join(self.top, "stderr.log"), "ab") as err:
            p = subprocess.Popen(list(wrap) + [exe or self.program], env=env, cwd=self.top,
                                 stdout=subprocess.DEVNULL, stderr=err)
        self.started.append(p)
        return p

    def seen(self, path):
        """A path as the program sees it: through its own mount namespace when
        it runs in one (a test may mount a small file system on the data folder)."""
        if self.namespaced:
            pids = self.host_pids()
            if pids:
                return f"/proc/{pids[0]}/root{path}"
        return path

    def read_state(self):
        try:
            with open(self.seen(self.state), "rb") as f:
                return f.read()
        except OSError:
            return None

    def wait_for_state(self, different_from=None, timeout=120, poll=0.02):
        """Waits until showing.txt exists and differs from `different_from`;
        returns its text, or None after `timeout` seconds."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            s = self.read_state()
            if s is not None and s != different_from and b"\n" in s:
                return s
            time.sleep(poll)
        return None

    def pictures(self):
        return sorted(n for n in os.listdir(self.seen(self.data)) if n.startswith("quote-") and n.endswith(".jpg"))

    # --- processes ----------------------------------------------------------

    def _table(self):
        table = {}
        for name in os.listdir("/proc"):
            if not name.isdigit():
                continue
            try:
                with open(f"/proc/{name}/stat") as f:
                    stat = f.read()
                comm = stat[stat.index("(") + 1:stat.rindex(")")]
                rest = stat[stat.rindex(")") + 2:].split()
                table[int(name)] = (int(rest[1]), comm, rest[0])
            except (OSError, ValueError):
                pass
        return table

    def host_pids(self):
        """Running processes of the installed copy of this session."""
        out = []
        for pid, (_, _, state) in self._table().items():
            if state == "Z":
                continue
            try:
                if os.readlink(f"/proc/{pid}/exe") in (self.installed, self.program):
                    with open(f"/proc/{pid}/environ", "rb") as f:
                        env = f.read()
                    if f"LOCALAPPDATA={self.local}".encode() in env.split(b"\0"):
                        out.append(pid)
            except OSError:
                pass
        return sorted(out)

    def processes(self):
        """{role: [pids]} for the host and the web view's processes below it."""
        table = self._table()
        roles = {"host": self.host_pids(), "web": [], "network": [], "other": []}
        todo = list(roles["host"])
        while todo:
            parent = todo.pop()
            for pid, (ppid, comm, state) in table.items():
                if ppid == parent and state != "Z":
                    todo.append(pid)
                    role = "web" if comm.startswith("WebKitWebProces") else \
                        "network" if comm.startswith("WebKitNetworkPr") else "other"
                    roles[role].append(pid)
        return roles

    @staticmethod
    def cost(pid):
        """CPU seconds, voluntary and involuntary context switches (all threads),
        resident and proportional memory in kB; None when the process is gone."""
        try:
            with open(f"/proc/{pid}/stat") as f:
                rest = f.read().rsplit(")", 1)[1].split()
            cpu = (int(rest[11]) + int(rest[12])) / TICKS
            vol = invol = 0
            for tid in os.listdir(f"/proc/{pid}/task"):
                try:
                    for line in open(f"/proc/{pid}/task/{tid}/status"):
                        if line.startswith("voluntary_ctxt_switches"):
                            vol += int(line.split()[1])
                        elif line.startswith("nonvoluntary_ctxt_switches"):
                            invol += int(line.split()[1])
                except OSError:
                    pass
            mem = {}
            for line in open(f"/proc/{pid}/smaps_rollup"):
                parts = line.split()
                if parts[0] in ("Rss:", "Pss:"):
                    mem[parts[0][:-1].lower()] = int(parts[1])
            return {"cpu_s": cpu, "wakeups": vol, "preempted": invol, "rss_kb": mem.get("rss", 0),
                    "pss_kb": mem.get("pss", 0), "threads": len(os.listdir(f"/proc/{pid}/task"))}
        except (OSError, IndexError, ValueError):
            return None

    def costs(self):
        """{role: summed cost} over the session's program processes."""
        out = {}
        for role, pids in self.processes().items():
            total = None
            for pid in pids:
                c = self.cost(pid)
                if c is None:
                    continue
                total = c if total is None else {k: total[k] + c[k] for k in c}
            if total is not None:
                total["pids"] = pids
                out[role] = total
        return out

    def thread_switches(self):
        """{(role, tid): (voluntary, involuntary)} context switches of every thread
        of the program's processes now."""
        out = {}
        for role, pids in self.processes().items():
            for pid in pids:
                try:
                    tids = os.listdir(f"/proc/{pid}/task")
                except OSError:
                    continue
                for tid in tids:
                    vol = invol = None
                    try:
                        with open(f"/proc/{pid}/task/{tid}/status") as f:
                            for line in f:
                                if line.startswith("voluntary_ctxt_switches"):
                                    vol = int(line.split()[1])
                                elif line.startswith("nonvoluntary_ctxt_switches"):
                                    invol = int(line.split()[1])
                    except OSError:
                        continue
                    if vol is not None:
                        out[(role, int(tid))] = (vol, invol or 0)
        return out

    def stop_program(self, timeout=10):
        """Ends every process of this session's program, by id: SIGTERM, then SIGKILL."""
        pids = [p for ps in self.processes().values() for p in ps]
        for pid in pids:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        end = time.monotonic() + timeout
        while time.monotonic() < end and any(self._alive(p) for p in pids):
            time.sleep(0.05)
        for pid in pids:
            if self._alive(pid):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        for p in self.started:
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        self.started = []

    @staticmethod
    def _alive(pid):
        try:
            with open(f"/proc/{pid}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0] != "Z"
        except OSError:
            return False

    def close(self):
        self.stop_program()
        self.bus.stdout.close()
        for p in (self.bus, self.xvfb):
            p.terminate()
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        shutil.rmtree(self.top, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def gdbus(env, *args, timeout=10):
    out = subprocess.run(["gdbus", "call", "--session", *args], env=env, capture_output=True, text=True,
                         timeout=timeout)
    if out.returncode != 0:
        raise RuntimeError(f"gdbus {' '.join(args[:6])}: {out.stderr.strip()}")
    return out.stdout


class TrayMenu:
    """The program's tray menu as the desktop's panel sees it: the dbusmenu
    object that the indicator exports on the session bus."""

    def __init__(self, session, timeout=30):
        import re
        self.env = session.env
        host = session.host_pids()
        end = time.monotonic() + timeout
        self.dest = None
        while self.dest is None and time.monotonic() < end:
            names = gdbus(self.env, "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                          "--method", "org.freedesktop.DBus.ListNames")
            for name in re.findall(r"'(:[0-9.]+)'", names):
                try:
                    pid = gdbus(self.env, "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                                "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", name)
                except RuntimeError:
                    continue
                if int(re.search(r"\d+", pid.split("uint32", 1)[1]).group()) in host:
                    try:
                        self.items = self._layout(name)
                        self.dest = name
                        break
                    except RuntimeError:
                        pass
            if self.dest is None:
                time.sleep(0.2)
        if self.dest is None:
            raise RuntimeError("the program's tray menu is not on the session bus")

    PATH = "/org/ayatana/NotificationItem/venrald_selvary/Menu"

    def _layout(self, dest):
        import re
        out = gdbus(self.env, "--dest", dest, "--object-path", self.PATH, "--method",
                    "com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "[]")
        # Each item reads (ID, {'label': <'TEXT'>, ...}, [...]).
        return {m.group(2): int(m.group(1)) for m in re.finditer(r"\((\d+), \{[^}]*'label': <'([^']*)'>", out)}

    def click(self, label):
        gdbus(self.env, "--dest", self.dest, "--object-path", self.PATH, "--method",
              "com.canonical.dbusmenu.Event", "--", str(self.items[label]), "clicked", "<0>", "0")


FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1"


class FakeDays:
    """Moves the program's wall clock on by whole days while it runs (timers keep
    real time). The offset is read again at most once a second."""

    def __init__(self):
        fd, self.path = tempfile.mkstemp(prefix="selvary-faketime-")
        os.close(fd)
        self.set(0)
        self.env = {"LD_PRELOAD": FAKETIME, "FAKETIME_TIMESTAMP_FILE": self.path, "FAKETIME_CACHE_DURATION": "1",
                    "DONT_FAKE_MONOTONIC": "1"}

    def set(self, days, settle=True):
        # Replaced whole: a reader must never find the file empty (that is no
        # offset, the real date, and it would keep that for a second).
        with open(self.path + ".new", "w") as f:
            f.write(f"+{days}d\n")
        os.replace(self.path + ".new", self.path)
        if settle:
            time.sleep(2.2)

    def close(self):
        os.unlink(self.path)
