"""The Debian package on this machine: installed with apt-get, its files in
their places, /usr/bin/selvary started in a private X session (Xvfb, its own
session bus and folders) puts today's wallpaper on the desktop without copying
itself into the data folder, then the package is removed and the user's files
stay. The package is removed again whatever happens.

usage: test_package.py build/deb/selvary_VERSION_ARCH.deb
"""

import os
import signal
import subprocess
import sys
import unittest

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import session as S  # noqa: E402

PACKAGE = "selvary"
PROGRAM = "/usr/bin/selvary"
APP_ID = "org.venrald.Selvary"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
SCREEN = (1280, 720)
RENDER_WAIT = 150
# Other engineers' apt runs may hold the dpkg lock for a while.
APT = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=600"]

EXPECTED_FILES = {
    PROGRAM,
    "/usr/bin/selvary-render",
    "/usr/share/applications/%s.desktop" % APP_ID,
    "/usr/share/metainfo/%s.metainfo.xml" % APP_ID,
    "/usr/share/man/man1/selvary.1.gz",
    "/usr/share/man/man1/selvary-render.1.gz",
    "/usr/share/doc/selvary/copyright",
    "/usr/share/doc/selvary/changelog.gz",
    "/usr/share/icons/hicolor/scalable/apps/%s.svg" % APP_ID,
} | {"/usr/share/icons/hicolor/%dx%d/apps/%s.png" % (n, n, APP_ID) for n in ICON_SIZES}

DEB = None


def root_command(args):
    return args if os.geteuid() == 0 else ["sudo", "-n"] + args


class Interrupts:
    """Turns SIGTERM, SIGINT and SIGHUP into SystemExit, so the package is
    removed on the way out, but holds them back while apt-get runs: dpkg
    stopped half-way leaves the machine's package database broken."""

    held = False
    pending = None

    @classmethod
    def install(cls):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(sig, cls.handle)

    @classmethod
    def handle(cls, sig, _frame):
        if cls.held:
            cls.pending = sig
        else:
            sys.exit(128 + sig)


def apt(*args):
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    Interrupts.held = True
    try:
        # Its own session: a Ctrl-C at the terminal does not reach it either.
        return subprocess.run(root_command(APT + list(args)), env=env, capture_output=True, text=True,
                              start_new_session=True)
    finally:
        Interrupts.held = False
        if Interrupts.pending:
            sys.exit(128 + Interrupts.pending)


def installed():
    """Whether dpkg knows the package in any state (also half-installed or
    with configuration left): then there is something to purge."""
    out = subprocess.run(["dpkg-query", "-W", "-f=${Status}", PACKAGE], capture_output=True, text=True)
    return out.returncode == 0 and out.stdout.split()[-1:] != ["not-installed"]


def package_files():
    """The regular files and links the installed package owns."""
    out = subprocess.run(["dpkg-query", "-L", PACKAGE], capture_output=True, text=True, check=True)
    return {p for p in out.stdout.splitlines() if os.path.islink(p) or os.path.isfile(p)}


class Package(unittest.TestCase):
    """Ordered steps over one installation; a failed step skips the rest."""

    failed = False
    ours = False  # this run installed the package

    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0 and subprocess.run(["sudo", "-n", "true"], capture_output=True).returncode != 0:
            raise RuntimeError("installing the package needs root or sudo without a password")
        if installed():
            # Someone's own installation is not ours to remove.
            raise RuntimeError("the package %s is already installed on this machine; remove it first "
                               "(apt-get remove %s)" % (PACKAGE, PACKAGE))
        cls.files = set()
        cls.pid = None
        cls.s = None
        cls.ours = True
        try:
            out = apt("install", "--no-install-recommends", os.path.abspath(DEB))
            if out.returncode != 0:
                raise RuntimeError("apt-get install failed:\n" + out.stdout + out.stderr)
            S.adopt_orphans()
            cls.s = S.Session(*SCREEN, own_bus=True)
        except BaseException:
            cls.remove()
            raise

    @classmethod
    def remove(cls):
        if installed():
            out = apt("purge", PACKAGE)
            if out.returncode != 0:
                print("apt-get purge failed:\n" + out.stdout + out.stderr, file=sys.stderr)

    @classmethod
    def tearDownClass(cls):
        try:
            # A copy relaunched from the data folder (the fault this test looks for) ends too.
            pids = S.running_from(cls.s.installed) if cls.s else []
            if cls.pid and S.alive(cls.pid):
                pids.append(cls.pid)
            for pid in pids:
                S.terminate(pid)
                S.wait_exit(pid, 10)
        finally:
            cls.remove()
            if cls.s:
                cls.s.close()

    def setUp(self):
        if Package.failed:
            self.skipTest("an earlier step failed")

    def run(self, result=None):
        before = len(result.failures) + len(result.errors) if result else 0
        out = super().run(result)
        if result and len(result.failures) + len(result.errors) > before:
            Package.failed = True
        return out

    def test_1_files_in_their_places(self):
        Package.files = package_files()
        missing = EXPECTED_FILES - Package.files
        self.assertEqual(missing, set())
        self.assertTrue(os.access(PROGRAM, os.X_OK))
        # Nothing outside /usr: no maintainer scripts' leftovers, no /etc.
        self.assertEqual({p for p in Package.files if not p.startswith("/usr/")}, set())

    def test_2_runs_from_usr_bin_without_copying_itself(self):
        s = self.s
        p = s.start(PROGRAM)
        Package.pid = p.pid
        showing = S.wait_for("the first wallpaper", s.showing, RENDER_WAIT, 0.3)
        key, path = showing.split("\n")
        self.assertEqual(key, "%s|%dx%d" % (S.today_ist(), *SCREEN))
        with Image.open(path) as im:
            self.assertEqual((im.format, im.size), ("JPEG", SCREEN))
        self.assertEqual(s.gsetting("picture-uri"), "'%s'" % S.file_uri(path))

        # Still the process that was started, from /usr/bin: no copy, no relaunch.
        self.assertIsNone(p.poll())
        self.assertEqual(S.running_from(PROGRAM), [p.pid])
        self.assertFalse(os.path.exists(s.installed))
        self.assertEqual(S.running_from(s.installed), [])
        # The login starts the packaged program, so an upgrade counts from the next login.
        with open(s.autostart, encoding="utf-8") as f:
            self.assertIn('\nExec="%s"\n' % PROGRAM, f.read())

        p.terminate()
        self.assertEqual(p.wait(20), 0)
        Package.pid = None

    def test_3_removal_takes_the_programs_files_and_leaves_the_users(self):
        s = self.s
        user_files = [os.path.join(s.data, "showing.txt"), *s.pictures(), s.autostart]
        self.assertEqual(len(user_files), 3)
        out = apt("purge", PACKAGE)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertFalse(installed())
        self.assertEqual({p for p in Package.files if os.path.lexists(p)}, set())
        self.assertEqual([p for p in user_files if not os.path.isfile(p)], [])


def main():
    global DEB
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    DEB = sys.argv.pop(1)
    # make's interrupt or a kill from outside still removes the package.
    Interrupts.install()
    if not os.path.isfile(DEB):
        sys.exit("no package at %s: run `make deb` first" % DEB)
    try:
        result = unittest.main(verbosity=2, exit=False).result
    finally:
        # Also after an interrupt that skipped the class's own tear-down.
        if Package.ours:
            Package.remove()
    sys.exit(0 if result.wasSuccessful() and result.testsRun > 0 else 1)


if __name__ == "__main__":
    main()
