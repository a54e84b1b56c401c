// A notification service for tests: owns org.freedesktop.Notifications on the
// session bus and appends every Notify call to a file, one JSON object a line:
// {"app_name":…,"summary":…,"body":…,"actions":[key, label, …]}.
//
//   fake_notifications RECORD_FILE [--invoke]
//
// Prints "ready" on standard output once it owns the name. With --invoke it
// answers each notification that has actions as if the user had picked the
// first one (the ActionInvoked signal, then NotificationClosed).
#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>
#include <string>

namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterfaceXml = R"(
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
</node>)";
constexpr guint32 kClosedByUser = 2;

std::string recordFile;
bool invoke = false;
guint32 lastId = 0;
GMainLoop* loop = nullptr;

std::string json(const char* s) {
  std::string out = "\"";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
    unsigned char c = *p;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void emit(GDBusConnection* bus, const char* signal, GVariant* params) {
  g_dbus_connection_emit_signal(bus, nullptr, kPath, kName, signal, params, nullptr);
}

void onCall(GDBusConnection* bus, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* params,
            GDBusMethodInvocation* call, gpointer) {
  if (g_strcmp0(method, "Notify") == 0) {
    const gchar *app, *icon, *summary, *body;
    guint32 replaces;
    GVariantIter* actions;
    GVariant* hints;
    gint32 timeout;
    g_variant_get(params, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                  &timeout);
    std::string line = "{\"app_name\":" + json(app) + ",\"summary\":" + json(summary) + ",\"body\":" + json(body) +
                       ",\"actions\":[";
    std::string firstKey;
    int n = 0;
    const gchar* a;
    while (g_variant_iter_next(actions, "&s", &a)) {
      if (n == 0) firstKey = a;
      line += (n++ ? "," : "") + json(a);
    }
    line += "]}\n";
    g_variant_iter_free(actions);
    g_variant_unref(hints);
    if (FILE* f = std::fopen(recordFile.c_str(), "a")) {
      std::fputs(line.c_str(), f);
      std::fclose(f);
    }
    guint32 id = ++lastId;
    g_dbus_method_invocation_return_value(call, g_variant_new("(u)", id));
    if (invoke && !firstKey.empty()) {
      emit(bus, "ActionInvoked", g_variant_new("(us)", id, firstKey.c_str()));
      emit(bus, "NotificationClosed", g_variant_new("(uu)", id, kClosedByUser));
    }
  } else if (g_strcmp0(method, "CloseNotification") == 0) {
    guint32 id;
    g_variant_get(params, "(u)", &id);
    g_dbus_method_invocation_return_value(call, nullptr);
    emit(bus, "NotificationClosed", g_variant_new("(uu)", id, 3u));
  } else if (g_strcmp0(method, "GetCapabilities") == 0) {
    const gchar* caps[] = {"body", "actions", nullptr};
    g_dbus_method_invocation_return_value(call, g_variant_new("(^as)", caps));
  } else {
    g_dbus_method_invocation_return_value(call, g_variant_new("(ssss)", "fake", "selvary-tests", "1", "1.2"));
  }
}

void onBus(GDBusConnection* bus, const gchar*, gpointer) {
  static const GDBusInterfaceVTable vtable = {onCall, nullptr, nullptr, {}};
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kInterfaceXml, nullptr);
  g_dbus_connection_register_object(bus, kPath, info->interfaces[0], &vtable, nullptr, nullptr, nullptr);
  g_dbus_node_info_unref(info);
}

bool owned = false;

void onName(GDBusConnection*, const gchar*, gpointer) {
  owned = true;
  std::puts("ready");
  std::fflush(stdout);
}

void onLost(GDBusConnection*, const gchar*, gpointer) {
  if (!owned) std::fprintf(stderr, "fake_notifications: could not own %s\n", kName);
  g_main_loop_quit(loop);
}

gboolean onTerm(gpointer) {
  g_main_loop_quit(loop);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fake_notifications RECORD_FILE [--invoke]\n");
    return 2;
  }
  recordFile = argv[1];
  invoke = argc > 2 && g_strcmp0(argv[2], "--invoke") == 0;
  loop = g_main_loop_new(nullptr, FALSE);
  g_unix_signal_add(SIGTERM, onTerm, nullptr);
  g_unix_signal_add(SIGINT, onTerm, nullptr);
  g_bus_own_name(G_BUS_TYPE_SESSION, kName, G_BUS_NAME_OWNER_FLAGS_NONE, onBus, onName, onLost, nullptr, nullptr);
  g_main_loop_run(loop);
  return 0;
}
