"""Runs the end-to-end suites and ends with a plain count line.

usage: python3 tests/e2e/run.py [pattern...]

It runs under a session bus of its own (see bus.py).

Each pattern names test files (test_reach.py, test_*.py); none runs them all.
"""

import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, ".."))
from steps import run_suites  # noqa: E402
# Set once the suites run under their own session bus.
OWN_BUS = "SELVARY_TEST_BUS"


def main():
    patterns = sys.argv[1:] or ["test_*.py"]
    if os.environ.get(OWN_BUS) != "1":
        import bus
        env = dict(os.environ, **{OWN_BUS: "1"})
        sys.exit(subprocess.run(["dbus-run-session", "--config-file=" + bus.config_file(), "--",
                                 sys.executable, *sys.argv], env=env).returncode)
    sys.exit(run_suites(here, patterns, "e2e"))


if __name__ == "__main__":
    main()
