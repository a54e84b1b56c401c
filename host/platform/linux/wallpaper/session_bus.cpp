/*
 * Asks the session bus daemon whether a name has an owner right now; failing to connect or to get
 * an answer counts as not owned.
 */
#include <gio/gio.h>

#include "setters.h"

namespace selvary::wallpaper {

bool busNameOwned(const char* name) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  // Blocks the calling thread, at most for GDBus's default timeout, which -1 selects.
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  g_object_unref(bus);
  if (!reply) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

}  // namespace selvary::wallpaper
