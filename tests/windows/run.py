"""Runs the Windows program's end-to-end tests under Wine and ends with a
plain count line.

usage: python3 tests/windows/run.py [pattern...]

Each pattern names test files (test_tray.py, test_*.py); none runs them all.
Every test class copies one pristine Wine prefix, made once (make
test-windows makes it anew each time).
"""

import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)

import wine  # noqa: E402,F401
from steps import run_suites  # noqa: E402


def main():
    patterns = sys.argv[1:] or ["test_*.py"]
    sys.exit(run_suites(here, patterns, "windows e2e"))


if __name__ == "__main__":
    main()
