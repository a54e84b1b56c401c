"""A headless Chromium on loopback for the stand-in WebView2 runtime: the
program under Wine reaches it through the DevTools protocol at the address
the test hands it in SELVARY_TEST_CDP."""

import os
import subprocess

import wine

# The flags the page tests give Chromium, and a DevTools port of its own
# choosing on 127.0.0.1 only.
FLAGS = [
    "--headless=new",
    "--disable-gpu",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--no-first-run",
    "--disable-quic",
    "--remote-debugging-address=127.0.0.1",
    "--remote-debugging-port=0",
]
START_LIMIT = 60


class Chromium:
    def __init__(self, root):
        self.profile = os.path.join(root, "chromium")
        os.makedirs(self.profile, exist_ok=True)
        args = ["chromium", *FLAGS, "--user-data-dir=" + self.profile, "about:blank"]
        # Chromium's sandbox refuses to run as root.
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.log = open(os.path.join(root, "chromium.log"), "w")
        env = {"PATH": "/usr/bin:/bin", "HOME": root, "LANG": "C.UTF-8"}
        self.process = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT, env=env)
        port_file = os.path.join(self.profile, "DevToolsActivePort")

        def port():
            if self.process.poll() is not None:
                raise RuntimeError("chromium ended with %s; see %s" % (self.process.returncode, self.log.name))
            try:
                with open(port_file) as f:
                    return f.readline().strip()
            except OSError:
                return None
        self.address = "127.0.0.1:" + wine.wait_for("Chromium's DevTools port", port, START_LIMIT)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(wine.STOP_LIMIT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
