"""Starts a Selvary content server for the robustness tests, in a folder of its
own with secret files planted around it: beside the data folder, inside it,
next to the executable and in the working folder. Every planted file holds the
same random token, so a test can prove that no answer ever carries it."""
import os
import secrets
import shutil
import socket
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# Where the programs and the served tree are; a developer may point elsewhere.
BUILD = os.environ.get("SELVARY_BUILD", os.path.join(ROOT, "build"))
WEB = os.environ.get("SELVARY_WEB", os.path.join(BUILD, "web"))

sys.path.insert(0, os.path.join(ROOT, "tests"))
import homes  # noqa: E402

SECRET_NAMES = ["secret", "secret.txt", "secret.jpg", "secret.js", "secret.html", "index.html"]


def tree_files(root=WEB):
    """Every file of the served tree by its name inside the tree."""
    out = {}
    for folder, _, names in os.walk(root):
        for n in names:
            full = os.path.join(folder, n)
            out[os.path.relpath(full, root).replace(os.sep, "/")] = open(full, "rb").read()
    return out


class PlantedServer:
    def __init__(self, program=os.path.join(BUILD, "robust-server")):
        if not os.path.exists(program):
            raise SystemExit(f"{program} is missing: run `make build` first")
        self.token = ("SV-SECRET-" + secrets.token_hex(16)).encode()
        self.top = homes.make_root("robust-")
        self.bin = os.path.join(self.top, "bin")
        self.local = os.path.join(self.top, "local")
        self.data = os.path.join(self.local, "Venrald Selvary")
        for d in (self.bin, self.data, os.path.join(self.bin, "photos"), os.path.join(self.bin, "web")):
            os.makedirs(d, exist_ok=True)
        self.exe = os.path.join(self.bin, os.path.basename(program))
        shutil.copy2(program, self.exe)
        self.planted = []
        for d in (self.top, self.local, self.data, self.bin, os.path.join(self.bin, "photos"), os.path.join(self.bin, "web")):
            for n in SECRET_NAMES:
                p = os.path.join(d, n)
                with open(p, "wb") as f:
                    f.write(self.token + b"\n")
                self.planted.append(p)
        env = dict(os.environ, LOCALAPPDATA=self.local)
        self.proc = subprocess.Popen([self.exe], cwd=self.bin, env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE)
        line = self.proc.stdout.readline()
        if not line.strip().isdigit():
            self.proc.kill()
            raise SystemExit(f"the server did not print its port: {line!r}")
        self.port = int(line)

    def alive(self):
        return self.proc.poll() is None

    def close(self):
        """Stops the server and returns its exit status (None when it had to be killed)."""
        status = self.proc.poll()
        if status is None:
            self.proc.stdin.close()
            try:
                status = self.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
                status = None
        shutil.rmtree(self.top, ignore_errors=True)
        return status


def exchange(port, data, *, timeout=0.3, limit=64 << 20, total=20.0):
    """Sends raw bytes and reads the answer until the server closes, `limit`
    bytes have come or `total` seconds have passed. When the server goes quiet
    for `timeout` seconds (it may be waiting for the rest of a request that will
    never come), the sending side is shut so that the server sees the end, and
    the reading goes on. The sending side is not shut at once: this server drops
    its answer to a request whose sender has already shut its side.
    Returns (bytes, seconds, how it ended)."""
    start = time.monotonic()
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        try:
            s.sendall(data)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the server may refuse a request before it has all of it
        chunks, size, ended, shut = [], 0, "closed", False
        while True:
            if time.monotonic() - start > total:
                ended = "time"
                break
            try:
                b = s.recv(1 << 20)
            except socket.timeout:
                if shut:
                    ended = "stalled"
                    break
                shut = True
                try:
                    s.shutdown(socket.SHUT_WR)
                except OSError:
                    pass
                s.settimeout(5.0)
                continue
            except ConnectionResetError:
                ended = "reset"
                break
            if not b:
                break
            chunks.append(b)
            size += len(b)
            if size >= limit:
                ended = "limit"
                break
    return b"".join(chunks), time.monotonic() - start, ended


def get(port, target, headers=(), **kw):
    head = f"GET {target} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nConnection: close\r\n"
    head += "".join(f"{k}: {v}\r\n" for k, v in headers)
    return exchange(port, (head + "\r\n").encode("latin-1"), **kw)


def split(raw):
    """(status, header text, body) of one HTTP answer; status 0 when there is none."""
    head, _, body = raw.partition(b"\r\n\r\n")
    first = head.split(b"\r\n", 1)[0].split(b" ")
    status = int(first[1]) if len(first) > 1 and first[0].startswith(b"HTTP/") and first[1].isdigit() else 0
    return status, head.decode("latin-1"), body
