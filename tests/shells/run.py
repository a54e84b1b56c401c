"""Runs the tests of the real desktop shells and ends with a plain count line.

usage: python3 tests/shells/run.py [pattern...]   (test_gnome.py, test_*.py)

Each test starts its own buses, so this needs no session of its own.
"""

import atexit
import os
import signal
import sys
import time
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)

import shells  # noqa: E402


def stopped(signum, frame):
    """Stopped from outside (a time limit, Ctrl-C): the desktops go too."""
    shells.close_all()
    os._exit(128 + signum)


def main():
    patterns = sys.argv[1:] or ["test_*.py"]
    atexit.register(shells.close_all)
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, stopped)
    suite = unittest.TestSuite(unittest.defaultTestLoader.discover(here, pattern=p, top_level_dir=here)
                               for p in patterns)
    started = time.monotonic()
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    known = len(result.expectedFailures)
    passed = result.testsRun - failed - len(result.skipped) - known
    print("shells took %.0f s" % (time.monotonic() - started))
    if known:
        print("%d known fault(s) of the program, failing as expected (see the tests' notes)" % known)
    print("%d passed, %d failed, %d skipped" % (passed, failed, len(result.skipped)))
    sys.exit(0 if failed == 0 and result.testsRun > 0 else 1)


if __name__ == "__main__":
    main()
