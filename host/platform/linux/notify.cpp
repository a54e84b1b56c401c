#include "platform/notify.h"

#include <gio/gio.h>

#include <map>
#include <utility>

#include "platform/ui_thread.h"

namespace selvary::desktop {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kAppName = "Selvary";
constexpr const char* kAppIcon = "org.venrald.Selvary";
constexpr const char* kDesktopEntry = "org.venrald.Selvary";
constexpr const char* kActionKey = "selvary-action";
// Long enough for a service that is started on demand, short enough that the
// UI thread, which waits for the answer, is not held for long.
constexpr int kCallTimeoutMs = 5000;
// -1: the service's own default display time.
constexpr gint32 kExpireDefault = -1;
// A service that lists this capability reads the body as markup.
constexpr const char* kBodyMarkup = "body-markup";

// Actions of notifications still on screen, by the unique bus name of the
// service that showed them and the id it gave them. Touched only on the UI
// thread.
std::map<std::pair<std::string, guint32>, std::function<void()>> pending;
// Held for the life of the process: the signal watches live on this
// connection, and the session bus singleton is closed once its last reference
// is dropped.
GDBusConnection* bus = nullptr;

void onSignal(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* signal,
              GVariant* params, gpointer) {
  guint32 id = 0;
  std::string from = sender ? sender : "";
  if (g_strcmp0(signal, "ActionInvoked") == 0) {
    const gchar* key = nullptr;
    g_variant_get(params, "(u&s)", &id, &key);
    auto it = pending.find({from, id});
    if (it == pending.end() || g_strcmp0(key, kActionKey) != 0) return;
    std::function<void()> fn = std::move(it->second);
    pending.erase(it);
    if (fn) fn();
  } else if (g_strcmp0(signal, "NotificationClosed") == 0) {
    guint32 reason = 0;
    g_variant_get(params, "(uu)", &id, &reason);
    pending.erase({from, id});
  }
}

// A new connection when there is none yet or the bus closed the last one.
// Watched on the UI thread, so the signals arrive in its loop. The signals
// come from the service's unique name; ids are only unique per service, so
// each is matched against the owner that took the notification.
GDBusConnection* sessionBus() {
  if (bus && !g_dbus_connection_is_closed(bus)) return bus;
  if (bus) g_object_unref(bus);
  pending.clear();
  bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return nullptr;
  g_dbus_connection_signal_subscribe(bus, nullptr, kInterface, "ActionInvoked", kPath, nullptr,
                                     G_DBUS_SIGNAL_FLAGS_NONE, onSignal, nullptr, nullptr);
  g_dbus_connection_signal_subscribe(bus, nullptr, kInterface, "NotificationClosed", kPath, nullptr,
                                     G_DBUS_SIGNAL_FLAGS_NONE, onSignal, nullptr, nullptr);
  return bus;
}

// The unique name that owns the service now; empty when none does.
std::string serviceOwner() {
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "GetNameOwner", g_variant_new("(s)", kService),
                                                G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                                                nullptr, nullptr);
  if (!reply) return "";
  const gchar* owner = nullptr;
  g_variant_get(reply, "(&s)", &owner);
  std::string result = owner;
  g_variant_unref(reply);
  return result;
}

// Whether the service reads bodies as markup. Asked each time: notices are
// rare, and the service may have been replaced since the last one.
bool bodyTakesMarkup() {
  GVariant* reply = g_dbus_connection_call_sync(bus, kService, kPath, kInterface, "GetCapabilities", nullptr,
                                                G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                                                nullptr, nullptr);
  if (!reply) return false;
  GVariantIter* caps = nullptr;
  g_variant_get(reply, "(as)", &caps);
  bool markup = false;
  const gchar* cap = nullptr;
  while (g_variant_iter_next(caps, "&s", &cap)) markup = markup || g_strcmp0(cap, kBodyMarkup) == 0;
  g_variant_iter_free(caps);
  g_variant_unref(reply);
  return markup;
}

// The body as the service should get it: our texts are plain, and a path or
// a desktop's name in them must not become a tag or a link. Only the three
// characters markup gives meaning to in text are escaped (not with
// g_markup_escape_text: some servers show its "&#39;" as it stands).
gchar* bodyFor(const std::string& body) {
  gchar* text = g_utf8_make_valid(body.c_str(), -1);
  if (!bodyTakesMarkup()) return text;
  GString* escaped = g_string_new(nullptr);
  for (const gchar* p = text; *p; ++p) {
    switch (*p) {
      case '&': g_string_append(escaped, "&amp;"); break;
      case '<': g_string_append(escaped, "&lt;"); break;
      case '>': g_string_append(escaped, "&gt;"); break;
      default: g_string_append_c(escaped, *p);
    }
  }
  g_free(text);
  return g_string_free(escaped, FALSE);
}

bool notifyHere(const std::string& summary, const std::string& body, const std::string& actionLabel,
                std::function<void()> onAction) {
  if (!sessionBus()) return false;
  bool withAction = !actionLabel.empty();

  // D-Bus strings must be UTF-8; a path in the body may not be.
  gchar* summaryText = g_utf8_make_valid(summary.c_str(), -1);
  gchar* bodyText = bodyFor(body);
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  if (withAction) {
    g_variant_builder_add(&actions, "s", kActionKey);
    g_variant_builder_add(&actions, "s", actionLabel.c_str());
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(kDesktopEntry));

  GVariant* reply = g_dbus_connection_call_sync(
      bus, kService, kPath, kInterface, "Notify",
      g_variant_new("(susssasa{sv}i)", kAppName, 0u, kAppIcon, summaryText, bodyText, &actions, &hints,
                    kExpireDefault),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
  g_free(summaryText);
  g_free(bodyText);
  if (!reply) return false;
  guint32 id = 0;
  g_variant_get(reply, "(u)", &id);
  g_variant_unref(reply);
  // Asked after the answer: a service started on demand by the call has an
  // owner only now. Its signals wait in the UI loop until this returns.
  if (withAction) pending[{serviceOwner(), id}] = std::move(onAction);
  return true;
}

void onNameAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
}

void deleteCallback(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

unsigned watchNotificationService(std::function<void()> onAppeared) {
  if (!sessionBus()) return 0;
  return g_bus_watch_name_on_connection(bus, kService, G_BUS_NAME_WATCHER_FLAGS_NONE, onNameAppeared, nullptr,
                                        new std::function<void()>(std::move(onAppeared)), deleteCallback);
}

void stopWatchingNotificationService(unsigned watch) {
  if (watch) g_bus_unwatch_name(watch);
}

bool notify(const std::string& summary, const std::string& body, const std::string& actionLabel,
            std::function<void()> onAction) {
  bool sent = false;
  dispatchAndWait([&] { sent = notifyHere(summary, body, actionLabel, std::move(onAction)); });
  return sent;
}

}  // namespace selvary::desktop
