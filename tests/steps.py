"""What the end-to-end suites on every platform share: waiting for what a
test can observe, and test steps that build on each other."""

import sys
import time
import unittest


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


def run_suites(folder, patterns, name):
    """Runs the test files of `folder` that match `patterns` and prints a
    plain count line; the exit code: 0 when some ran and none failed."""
    suite = unittest.TestSuite(unittest.defaultTestLoader.discover(folder, pattern=p, top_level_dir=folder)
                               for p in patterns)
    started = time.monotonic()
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    passed = result.testsRun - failed - len(result.skipped)
    print("%s took %.0f s" % (name, time.monotonic() - started))
    print("%d passed, %d failed, %d skipped" % (passed, failed, len(result.skipped)))
    return 0 if failed == 0 and result.testsRun > 0 else 1
