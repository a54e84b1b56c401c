"""Session buses for tests: the standard session bus, except that it starts
no notification service of an installed desktop. Plasma's and GNOME Shell's
packages make org.freedesktop.Notifications activatable (Plasma's waits for
its shell, which never comes here); a test session has its own stand-in or
none at all, as a session without a desktop would."""

import atexit
import glob
import os
import shutil
import tempfile

# Where the standard session bus looks for services, besides the user's own.
SERVICE_DIRS = ("/usr/local/share/dbus-1/services", "/usr/share/dbus-1/services")
MASKED = ("org.freedesktop.Notifications",)
CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>%s</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

_config = None


def service_name(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("Name="):
                return line[5:].strip()
    return None


def config_file():
    """The path of the bus configuration, made once per process in a folder
    every user may read (some tests run the bus as another user)."""
    global _config
    if _config:
        return _config
    folder = tempfile.mkdtemp(prefix="selvary-bus-")
    atexit.register(shutil.rmtree, folder, True)
    os.chmod(folder, 0o755)
    services = os.path.join(folder, "services")
    os.mkdir(services)
    taken = set()
    for d in SERVICE_DIRS:
        for path in sorted(glob.glob(os.path.join(d, "*.service"))):
            name = os.path.basename(path)
            if name in taken or service_name(path) in MASKED:
                continue
            taken.add(name)
            os.symlink(path, os.path.join(services, name))
    _config = os.path.join(folder, "session.conf")
    with open(_config, "w") as f:
        f.write(CONFIG % services)
    os.chmod(_config, 0o644)
    return _config


def daemon_command():
    """A session bus of its own that prints its address on its first line."""
    return ["dbus-daemon", "--config-file=" + config_file(), "--nofork", "--print-address=1"]
