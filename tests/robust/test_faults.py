"""The real program under faults of its refresh cycle, in a desktop session of
its own: a read-only data folder mid-run, a full disk, a damaged state file
between runs, and the web view's processes killed during a render. In every
case the last good wallpaper and state must stay, the program must live on,
and it must recover by itself (at its next minute tick) once the fault is gone.

The program's clock is moved on by a day (libfaketime) so that a wallpaper is
due; a click on the tray's force command makes the render start at once."""
import datetime
import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from desktop import DesktopSession, FakeDays, TrayMenu  # noqa: E402

FORCE = "Show today’s quote again"
# Long enough for the forced render to have run into the fault.
FAULT_SECONDS = 25
# A minute tick and a render.
RECOVERY_SECONDS = 200
JPEG = b"\xff\xd8\xff"


def date_of(state):
    return state.split(b"|", 1)[0].decode()


def picture_of(state):
    return state.split(b"\n", 1)[1].decode()


class Run:
    """One program in one session, optionally in a mount namespace of its own
    where `mount_script` (sh, $0 = the data folder) prepares the data folder."""

    def __init__(self, mount_script=None):
        self.s = DesktopSession(1280, 720)
        self.clock = FakeDays()
        wrap = ()
        if mount_script:
            os.makedirs(self.s.data, exist_ok=True)
            self.s.namespaced = True
            wrap = ("unshare", "--mount", "--propagation", "private", "--", "sh", "-c",
                    mount_script + ' && exec "$1"', self.s.data)
        self.s.start(extra_env=self.clock.env, wrap=wrap)
        self.state = self.s.wait_for_state(timeout=300)
        if not self.state:
            self.close()
            raise AssertionError("no first wallpaper")
        self.picture = self.read(picture_of(self.state))
        self.day = 0

    def read(self, path):
        with open(self.s.seen(path), "rb") as f:
            return f.read()

    def in_namespace(self, *command):
        pid = self.s.host_pids()[0]
        return subprocess.run(["nsenter", "-t", str(pid), "-m", "--", *command], capture_output=True)

    def next_day_forced(self):
        """Moves the clock on a day and forces a render at once."""
        self.day += 1
        self.clock.set(self.day)
        TrayMenu(self.s).click(FORCE)
        return (datetime.date.fromisoformat(date_of(self.state)) + datetime.timedelta(days=self.day)).isoformat()

    def close(self):
        self.s.close()
        self.clock.close()


class FaultTest(unittest.TestCase):
    def assert_kept(self, run, seconds):
        """For `seconds`: the program lives, and state and picture stay as they were."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.assertTrue(run.s.host_pids(), "the program ended")
            self.assertEqual(run.s.read_state(), run.state, "the state file changed")
            self.assertEqual(run.read(picture_of(run.state)), run.picture, "the last good picture changed")
            time.sleep(1)

    def assert_recovers(self, run, date):
        """The day's wallpaper comes by itself; the last good one is then deleted.
        Returns the names of other files left in the data folder (a write that
        failed half-way leaves its file, as the cycle is meant to)."""
        state = run.s.wait_for_state(different_from=run.state, timeout=RECOVERY_SECONDS)
        self.assertIsNotNone(state, "no new wallpaper after the fault was gone")
        self.assertEqual(date_of(state), date)
        self.assertTrue(run.read(picture_of(state)).startswith(JPEG))
        pictures = run.s.pictures()
        self.assertIn(os.path.basename(picture_of(state)), pictures)
        self.assertNotIn(os.path.basename(picture_of(run.state)), pictures, "the replaced picture was not deleted")
        left = [p for p in pictures if p != os.path.basename(picture_of(state))]
        if left:
            sizes = [os.path.getsize(run.s.seen(os.path.join(run.s.data, p))) for p in left]
            print(f"\n  left behind by the failed writes: {list(zip(left, sizes))}", file=sys.stderr)
        return left

    def test_read_only_data_folder_mid_run(self):
        run = Run(":")
        try:
            # A read-only view of the folder laid over it: what the program opens
            # from now on is read-only (files it holds open, the web view's
            # storage, stay as they are: a plain remount would be refused as busy).
            made = run.in_namespace("sh", "-c", 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0"', run.s.data)
            self.assertEqual(made.returncode, 0, made.stderr)
            date = run.next_day_forced()
            self.assert_kept(run, FAULT_SECONDS)
            gone = run.in_namespace("umount", "-l", run.s.data)
            self.assertEqual(gone.returncode, 0, gone.stderr)
            self.assertEqual(self.assert_recovers(run, date), [], "a read-only folder left a file behind")
        finally:
            run.close()

    def test_disk_full(self):
        run = Run('mount -t tmpfs -o size=48m tmpfs "$0"')
        try:
            filler = os.path.join(run.s.data, "filler")
            # Fills the small file system to the last block (dd ends with "No space left").
            run.in_namespace("dd", "if=/dev/zero", f"of={filler}", "bs=64k")
            date = run.next_day_forced()
            self.assert_kept(run, FAULT_SECONDS)
            run.in_namespace("rm", "-f", filler)
            self.assert_recovers(run, date)
        finally:
            run.close()

    def test_web_processes_killed_during_a_render(self):
        for role in ("web", "network"):
            with self.subTest(killed=role):
                run = Run()
                try:
                    # The engine is let go between pictures and comes back for
                    # the render, which it loads and draws for longer than the
                    # wait below; WebKit ends the program when a process dies
                    # before it has said who it is, so the kill waits past that.
                    date = run.next_day_forced()
                    end = time.monotonic() + 30
                    while not run.s.processes()[role] and time.monotonic() < end:
                        time.sleep(0.05)
                    victims = run.s.processes()[role]
                    self.assertTrue(victims, f"no {role} process")
                    time.sleep(0.5)
                    for pid in victims:
                        os.kill(pid, signal.SIGKILL)
                    self.assert_kept(run, 3)
                    # The render under way is lost; the reloaded page's ready signal
                    # or the next tick draws the day.
                    self.assert_recovers(run, date)
                finally:
                    run.close()

    def test_damaged_state_file_between_runs(self):
        run = Run()
        outside = os.path.join(run.s.top, "precious.jpg")
        with open(outside, "wb") as f:
            f.write(JPEG + b"not the program's")
        today_key = run.state.split(b"\n", 1)[0]
        cases = {
            "empty": b"",
            "truncated key": today_key[:7],
            "line feed only": b"\n",
            "key with a carriage return": today_key + b"\r\n" + picture_of(run.state).encode(),
            "garbage bytes": bytes(range(256)) * 64,
            "five megabytes without a line feed": b"A" * (5 << 20),
            "names a file outside the data folder": b"1999-01-01|1x1\n" + outside.encode(),
            "names the data folder itself": b"1999-01-01|1x1\n" + run.s.data.encode(),
        }
        try:
            for name, text in cases.items():
                with self.subTest(state_file=name):
                    run.s.stop_program()
                    with open(run.s.state, "wb") as f:
                        f.write(text)
                    run.s.start(exe=run.s.installed, extra_env=run.clock.env)
                    state = run.s.wait_for_state(different_from=text, timeout=RECOVERY_SECONDS)
                    self.assertIsNotNone(state, "no wallpaper after the start")
                    self.assertEqual(state.split(b"\n", 1)[0], today_key)
                    self.assertTrue(run.read(picture_of(state)).startswith(JPEG))
                    self.assertTrue(os.path.exists(outside), "a file outside the program's pictures was deleted")
                    self.assertTrue(os.path.isdir(run.s.data))
                    self.assertTrue(run.s.host_pids())
        finally:
            run.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
