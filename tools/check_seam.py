#!/usr/bin/env python3
"""Checks that the host's logic leans on no desktop: no file under host/core
or host/app (nor main.cpp and start.h) includes a platform's own folder, a
desktop toolkit's header or an operating system's own header. They reach the
platform through the neutral headers of host/platform/ alone.

usage: check_seam.py [ROOT]

Exits 1 and names each include that crosses the seam.
"""
import os
import re
import sys

FOLDERS = ["host/core", "host/app"]
FILES = ["host/main.cpp", "host/start.h"]
SOURCE = re.compile(r"\.(h|hpp|cpp|cc)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
# A platform's own folder, the desktop toolkits, and headers of one
# operating system only.
FORBIDDEN = re.compile(
    r"^(platform/(linux|windows)/|glib|gio/|gtk/|gdk/|gdk-pixbuf/|json-glib/|webkit|libsoup|libayatana|wayland-"
    r"|X11/|unistd\.h$|fcntl\.h$|sys/|pwd\.h$|grp\.h$|dlfcn\.h$|signal\.h$|malloc\.h$|spawn\.h$|dirent\.h$"
    r"|windows\.h$|winsock2\.h$|ws2tcpip\.h$|shellapi\.h$|shlobj\.h$|objbase\.h$)")


def sources(root):
    for folder in FOLDERS:
        for base, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if SOURCE.search(name):
                    yield os.path.join(base, name)
    for name in FILES:
        yield os.path.join(root, name)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()
    crossings = []
    for path in sources(root):
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if m and FORBIDDEN.match(m.group(1)):
                    crossings.append("%s:%d: %s" % (os.path.relpath(path, root), number, m.group(1)))
    for c in crossings:
        print("seam: " + c)
    if crossings:
        print("seam: %d includes cross from the host's logic into a platform" % len(crossings))
        sys.exit(1)
    print("seam: host/core and host/app include only neutral headers")


if __name__ == "__main__":
    main()
