"""Stands in for a tray host's org.kde.StatusNotifierWatcher on the session
bus, for the end-to-end tests: one host registered; every item that registers
is written to RECORD_FILE as one JSON line {"item", "sender"}.

usage: python3 fake_watcher.py RECORD_FILE

Prints "ready" on standard output once the name is owned. (The notification
service's stand-in is the program fake_notifications, built with the tests.)
"""

import json
import sys

from gi.repository import Gio, GLib

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""


def record(path, entry):
    with open(path, "a", encoding="utf-8") as f:
        f.write(json.dumps(entry) + "\n")
        f.flush()


def watcher(conn, path):
    items = []

    def call(conn, sender, obj, iface, method, params, inv):
        if method == "RegisterStatusNotifierItem":
            item = params.unpack()[0]
            items.append(item)
            record(path, {"item": item, "sender": sender})
            inv.return_value(None)
            conn.emit_signal(None, obj, iface, "StatusNotifierItemRegistered", GLib.Variant("(s)", (item,)))
        else:
            inv.return_value(None)

    def get(conn, sender, obj, iface, prop):
        if prop == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", items)
        if prop == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)
    conn.register_object("/StatusNotifierWatcher", info.interfaces[0], call, get, None)
    return "org.kde.StatusNotifierWatcher"


def main():
    path = sys.argv[1]
    conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    name = watcher(conn, path)
    loop = GLib.MainLoop()

    def acquired(*_):
        print("ready", flush=True)

    Gio.bus_own_name_on_connection(conn, name, Gio.BusNameOwnerFlags.NONE, acquired, lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
