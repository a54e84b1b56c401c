"""Where the tests make the homes and data folders of the programs they start:
folders of their own under the build folder. Not in /tmp: a program below a
sticky folder that every user may write is, rightly, named for no autostart,
and a test there would not see the program as a user's home shows it."""

import os
import tempfile

BUILD = os.environ.get("SELVARY_BUILD", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build"))
# Short: sockets (sway's, Wayland's) live below a home, and a socket's path has
# a limit of 108 bytes.
BASE = os.path.join(os.path.abspath(BUILD), "homes")


def make_root(prefix):
    """A new folder (0700) for one test's homes, under the build folder."""
    os.makedirs(BASE, exist_ok=True)
    return tempfile.mkdtemp(prefix=prefix, dir=BASE)
