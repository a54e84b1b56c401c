"""Stand-ins for desktop services on the session bus, for the end-to-end tests.

usage: python3 fake_services.py notifications|watcher RECORD_FILE

notifications: org.freedesktop.Notifications; every Notify call is written to
RECORD_FILE as one JSON line {"id", "summary", "body", "actions"}. Its extra
method org.selvary.Test.Invoke(u id, s key) sends ActionInvoked, as a user
clicking the notification's button would.

watcher: org.kde.StatusNotifierWatcher with one host registered; every item
that registers is written to RECORD_FILE as one JSON line {"item", "sender"}.

Prints "ready" on standard output once the name is owned.
"""

import json
import sys

from gi.repository import Gio, GLib

NOTIFICATIONS_XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
  <interface name="org.selvary.Test">
    <method name="Invoke"><arg type="u" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>
"""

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


def notifications(conn, path):
    state = {"next": 1}

    def call(conn, sender, obj, iface, method, params, inv):
        if method == "Notify":
            _, _, _, summary, body, actions, _, _ = params.unpack()
            nid = state["next"]
            state["next"] += 1
            record(path, {"id": nid, "summary": summary, "body": body, "actions": actions})
            inv.return_value(GLib.Variant("(u)", (nid,)))
        elif method == "GetCapabilities":
            inv.return_value(GLib.Variant("(as)", (["actions", "body"],)))
        elif method == "GetServerInformation":
            inv.return_value(GLib.Variant("(ssss)", ("fake", "selvary-tests", "1", "1.2")))
        elif method == "Invoke":
            conn.emit_signal(None, obj, "org.freedesktop.Notifications", "ActionInvoked",
                             GLib.Variant("(us)", params.unpack()))
            inv.return_value(None)
        else:
            inv.return_value(None)

    info = Gio.DBusNodeInfo.new_for_xml(NOTIFICATIONS_XML)
    for iface in info.interfaces:
        conn.register_object("/org/freedesktop/Notifications", iface, call, None, None)
    return "org.freedesktop.Notifications"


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
    kind, path = sys.argv[1], sys.argv[2]
    conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    name = {"notifications": notifications, "watcher": watcher}[kind](conn, path)
    loop = GLib.MainLoop()

    def acquired(*_):
        print("ready", flush=True)

    Gio.bus_own_name_on_connection(conn, name, Gio.BusNameOwnerFlags.NONE, acquired, lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
