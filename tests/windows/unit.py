"""Builds each GoogleTest program of the Windows build and runs it under Wine
in a fresh prefix; ends with one line per program and a count line.

usage: python3 tests/windows/unit.py [JOBS]

A program that does not build yet counts as failed, with its first compiler
errors shown; the others still build and run.
"""

import os
import re
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)

import wine  # noqa: E402

LIST = os.path.join(wine.BUILD, "windows-tests.txt")
LOGS = os.path.join(wine.BUILD, "logs")
# A whole program's run; a hung one fails instead of stopping CI.
RUN_LIMIT = 300
BUILD_LIMIT = 1800
ERROR_LINES = 5


def build(target, jobs):
    log = os.path.join(LOGS, target + "-build.log")
    with open(log, "w") as f:
        try:
            code = subprocess.run(["cmake", "--build", wine.BUILD, "--target", target, "-j", str(jobs)],
                                  stdout=f, stderr=subprocess.STDOUT, timeout=BUILD_LIMIT).returncode
        except subprocess.TimeoutExpired:
            code = -1
    if code == 0:
        return None
    with open(log, errors="replace") as f:
        errors = [line.rstrip() for line in f if re.search(r"error|undefined reference", line)]
    return errors[:ERROR_LINES] or ["(see %s)" % log]


def run(prefix, target):
    program = os.path.join(wine.BUILD, target + ".exe")
    log = os.path.join(LOGS, target + "-run.log")
    with open(log, "w") as f:
        try:
            code = subprocess.run(["wine", prefix.windows_path(program)], env=prefix.env, stdout=f,
                                  stderr=subprocess.STDOUT, timeout=RUN_LIMIT, cwd=wine.BUILD).returncode
        except subprocess.TimeoutExpired:
            code = None
    with open(log, errors="replace") as f:
        text = f.read()
    summary = re.findall(r"^\[  (?:PASSED|FAILED)  \].*$", text, re.M)
    failed = re.findall(r"^\[  FAILED  \] (\w+\.\S+)", text, re.M)
    return code, summary, sorted(set(failed)), log


def main():
    jobs = int(sys.argv[1]) if len(sys.argv) > 1 else 2
    if not os.path.exists(LIST):
        sys.exit("unit: no %s; configure the Windows build first (make windows)" % LIST)
    os.makedirs(LOGS, exist_ok=True)
    with open(LIST) as f:
        targets = [t.strip() for t in f if t.strip()]
    started = time.monotonic()
    results, built = {}, []
    for t in targets:
        errors = build(t, jobs)
        if errors:
            results[t] = "does not build yet:\n    " + "\n    ".join(errors)
        else:
            built.append(t)
    if built:
        prefix = wine.Prefix("unit")
        try:
            for t in built:
                code, summary, failed, log = run(prefix, t)
                if code is None:
                    results[t] = "did not end within %d s (%s)" % (RUN_LIMIT, log)
                elif code != 0:
                    results[t] = "failed (exit %d): %s (%s)" % (code, " ".join(failed) or "no test ran", log)
                else:
                    results[t] = "passed: " + (summary[-1].strip() if summary else "no summary")
        finally:
            prefix.close()
    bad = [t for t in targets if not results[t].startswith("passed")]
    for t in targets:
        print("%-20s %s" % (t, results[t]))
    print("windows unit tests took %.0f s" % (time.monotonic() - started))
    print("%d passed, %d failed" % (len(targets) - len(bad), len(bad)))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
