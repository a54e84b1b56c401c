"""Runs the Windows program's end-to-end tests under Wine and ends with a
plain count line.

usage: python3 tests/windows/run.py [pattern...]

Each pattern names test files (test_tray.py, test_*.py); none runs them all.
Every test class copies one pristine Wine prefix, made once (make
test-windows makes it anew each time).
"""

import os
import sys
import time
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)

import wine  # noqa: E402


def main():
    patterns = sys.argv[1:] or ["test_*.py"]
    suite = unittest.TestSuite(unittest.defaultTestLoader.discover(here, pattern=p, top_level_dir=here)
                               for p in patterns)
    started = time.monotonic()
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    passed = result.testsRun - failed - len(result.skipped)
    print("windows e2e took %.0f s" % (time.monotonic() - started))
    print("%d passed, %d failed, %d skipped" % (passed, failed, len(result.skipped)))
    sys.exit(0 if failed == 0 and result.testsRun > 0 else 1)


if __name__ == "__main__":
    main()
