"""Runs the end-to-end suites and ends with a plain count line.

usage: python3 tests/e2e/run.py [pattern...]

It runs under a session bus of its own (see bus.py).

Each pattern names test files (test_reach.py, test_*.py); none runs them all.
"""

import os
import subprocess
import sys
import time
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
# Set once the suites run under their own session bus.
OWN_BUS = "SELVARY_TEST_BUS"


def main():
    patterns = sys.argv[1:] or ["test_*.py"]
    if os.environ.get(OWN_BUS) != "1":
        import bus
        env = dict(os.environ, **{OWN_BUS: "1"})
        sys.exit(subprocess.run(["dbus-run-session", "--config-file=" + bus.config_file(), "--",
                                 sys.executable, *sys.argv], env=env).returncode)
    suite = unittest.TestSuite(unittest.defaultTestLoader.discover(here, pattern=p, top_level_dir=here)
                               for p in patterns)
    started = time.monotonic()
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    passed = result.testsRun - failed - len(result.skipped)
    print("e2e took %.0f s" % (time.monotonic() - started))
    print("%d passed, %d failed, %d skipped" % (passed, failed, len(result.skipped)))
    sys.exit(0 if failed == 0 and result.testsRun > 0 else 1)


if __name__ == "__main__":
    main()
