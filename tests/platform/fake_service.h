// What the stand-in services share: own a name on the session bus, serve
// every interface of an introspection XML at one object path, print "ready"
// on standard output once the name is owned, and end on SIGTERM or SIGINT,
// or when the name is lost (saying so on standard error when it never was
// owned).
#pragma once

#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>

namespace fake_service {

struct Service {
  const char* program;  // for the message when the name cannot be owned
  const char* name;
  const char* path;
  const char* xml;
  GDBusInterfaceMethodCallFunc onCall;
  GMainLoop* loop = nullptr;
  bool owned = false;
};

inline void emit(GDBusConnection* bus, const char* path, const char* iface, const char* signal, GVariant* params) {
  g_dbus_connection_emit_signal(bus, nullptr, path, iface, signal, params, nullptr);
}

inline void onBus(GDBusConnection* bus, const gchar*, gpointer data) {
  auto* s = static_cast<Service*>(data);
  static GDBusInterfaceVTable vtable{};
  vtable.method_call = s->onCall;
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(s->xml, nullptr);
  for (GDBusInterfaceInfo** i = info->interfaces; *i; ++i)
    g_dbus_connection_register_object(bus, s->path, *i, &vtable, nullptr, nullptr, nullptr);
  g_dbus_node_info_unref(info);
}

inline void onName(GDBusConnection*, const gchar*, gpointer data) {
  static_cast<Service*>(data)->owned = true;
  std::puts("ready");
  std::fflush(stdout);
}

inline void onLost(GDBusConnection*, const gchar*, gpointer data) {
  auto* s = static_cast<Service*>(data);
  if (!s->owned) std::fprintf(stderr, "%s: could not own %s\n", s->program, s->name);
  g_main_loop_quit(s->loop);
}

inline gboolean onTerm(gpointer data) {
  g_main_loop_quit(static_cast<Service*>(data)->loop);
  return G_SOURCE_REMOVE;
}

// Runs the service until it is told to end; the exit status for main.
inline int run(Service& s) {
  s.loop = g_main_loop_new(nullptr, FALSE);
  g_unix_signal_add(SIGTERM, onTerm, &s);
  g_unix_signal_add(SIGINT, onTerm, &s);
  g_bus_own_name(G_BUS_TYPE_SESSION, s.name, G_BUS_NAME_OWNER_FLAGS_NONE, onBus, onName, onLost, &s, nullptr);
  g_main_loop_run(s.loop);
  return 0;
}

}  // namespace fake_service
