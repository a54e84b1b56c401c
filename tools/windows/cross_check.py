#!/usr/bin/env python3
"""Compiles every source of the Windows build's core, app and platform
libraries with the MinGW-w64 cross-compiler, each file on its own, and names
the ones that do not compile, with their first errors.

usage: cross_check.py WINDOWS_BUILD_DIR [JOBS]

Compiling is the check: the libraries are not linked, so a file that builds
here still needs its platform's services to run.
"""
import concurrent.futures
import os
import re
import subprocess
import sys

# The build folders of the libraries whose every source must compile, as
# make's per-object targets name them there.
LIBRARIES = {"host/core": "selvary_core", "host/app": "selvary_app_windows",
             "host/platform/windows": "selvary_platform_windows"}
COMPILE_LIMIT = 600
ERROR_LINES = 3


def objects(folder):
    """The object targets of a library's own sources (not tests or main)."""
    out = subprocess.run(["make", "-C", folder, "help"], capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        m = re.match(r"^\.\.\. (\S+)\.obj$", line.strip())
        if m and not m.group(1).startswith("__/") and m.group(1) != "web_tree":
            found.append(m.group(1) + ".obj")
    return found


def compile_one(folder, target):
    try:
        p = subprocess.run(["make", "-C", folder, target], capture_output=True, text=True, timeout=COMPILE_LIMIT)
    except subprocess.TimeoutExpired:
        return target, ["did not compile within %d s" % COMPILE_LIMIT]
    if p.returncode == 0:
        return target, None
    errors = [l for l in (p.stdout + p.stderr).splitlines() if re.search(r"\berror\b", l) and "make" not in l]
    return target, errors[:ERROR_LINES] or ["failed"]


def main(argv):
    if len(argv) not in (2, 3):
        sys.exit("usage: cross_check.py WINDOWS_BUILD_DIR [JOBS]")
    build = argv[1]
    jobs = int(argv[2]) if len(argv) == 3 else os.cpu_count() or 2
    work = []
    for rel in LIBRARIES:
        folder = os.path.join(build, rel)
        if not os.path.isdir(folder):
            sys.exit("cross_check: %s is not configured; run make windows-configure" % folder)
        work += [(rel, folder, t) for t in objects(folder)]
    if not work:
        sys.exit("cross_check: no sources found in %s" % build)
    failed = []
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        futures = [(rel, pool.submit(compile_one, folder, t)) for rel, folder, t in work]
        for rel, fut in futures:
            target, errors = fut.result()
            source = "%s/%s.cpp" % (rel, target[: -len(".obj")])
            print("%-6s %s" % ("ok" if not errors else "FAILS", source))
            if errors:
                failed.append(source)
                for e in errors:
                    print("         " + e.strip())
    print("cross-compile: %d of %d sources compile for Windows" % (len(work) - len(failed), len(work)))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main(sys.argv)
