// A notification service for tests: owns org.freedesktop.Notifications on the
// session bus and appends every Notify call to a file, one JSON object a line:
// {"id":…,"app_name":…,"summary":…,"body":…,"actions":[key, label, …]}.
//
//   fake_notifications RECORD_FILE [--invoke] [--markup]
//
// Prints "ready" on standard output once it owns the name. With --invoke it
// answers each notification that has actions as if the user had picked the
// first one (the ActionInvoked signal, then NotificationClosed). With
// --markup it lists "body-markup" among its capabilities, as servers that
// read bodies as markup do. Otherwise a
// test picks one when it chooses: the extra method
// org.selvary.Test.Invoke(u id, s key) sends ActionInvoked.
#include <cstdio>
#include <string>

#include "fake_service.h"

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
  <interface name="org.selvary.Test">
    <method name="Invoke"><arg type="u" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>)";
constexpr guint32 kClosedByUser = 2;

std::string recordFile;
bool invoke = false;
bool markup = false;
guint32 lastId = 0;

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
  fake_service::emit(bus, kPath, kName, signal, params);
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
    guint32 id = ++lastId;
    std::string line = "{\"id\":" + std::to_string(id) + ",\"app_name\":" + json(app) +
                       ",\"summary\":" + json(summary) + ",\"body\":" + json(body) + ",\"actions\":[";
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
  } else if (g_strcmp0(method, "Invoke") == 0) {
    emit(bus, "ActionInvoked", params);  // (us): the id and the key
    g_dbus_method_invocation_return_value(call, nullptr);
  } else if (g_strcmp0(method, "GetCapabilities") == 0) {
    const gchar* plain[] = {"body", "actions", nullptr};
    const gchar* marked[] = {"body", "actions", "body-markup", "body-hyperlinks", nullptr};
    g_dbus_method_invocation_return_value(call, g_variant_new("(^as)", markup ? marked : plain));
  } else {
    g_dbus_method_invocation_return_value(call, g_variant_new("(ssss)", "fake", "selvary-tests", "1", "1.2"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fake_notifications RECORD_FILE [--invoke] [--markup]\n");
    return 2;
  }
  recordFile = argv[1];
  for (int i = 2; i < argc; ++i) {
    invoke = invoke || g_strcmp0(argv[i], "--invoke") == 0;
    markup = markup || g_strcmp0(argv[i], "--markup") == 0;
  }
  fake_service::Service service{"fake_notifications", kName, kPath, kInterfaceXml, onCall};
  return fake_service::run(service);
}
