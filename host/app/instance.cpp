#include "app/instance.h"

#include <gio/gio.h>

#include "app/app_id.h"
#include "platform/linux/ui_thread.h"

namespace selvary {
namespace {

constexpr const char* kObjectPath = "/org/venrald/Selvary";
constexpr int kForwardTimeoutMs = 10'000;

const char* const kActions[] = {kListenAction, kShowAgainAction, kStopAction, kRemoveAction, kWindowAction,
                                kListenDayAction};

}  // namespace

struct Instance::Impl {
  GApplication* app = nullptr;
  std::function<void(const std::string&, const std::string&)> onAction;
};

namespace {

void onActivate(GSimpleAction* action, GVariant* parameter, gpointer data) {
  auto* impl = static_cast<Instance::Impl*>(data);
  if (!impl->onAction) return;
  // On the next turn of the loop: the caller's answer is queued when this
  // handler returns, and stop or remove may end the process right after the
  // action is handed on (the end flushes what is queued).
  std::string name = g_action_get_name(G_ACTION(action));
  std::string startupId = parameter ? g_variant_get_string(parameter, nullptr) : "";
  desktop::dispatch([impl, name, startupId] { impl->onAction(name, startupId); });
}

// A plain start forwarded by GApplication's own launcher code; Selvary's own
// second starts never send it, but an "activate" without a handler would warn.
void onAppActivate(GApplication*, gpointer) {}

// The action's one parameter: the startup id.
GVariant* parameters(const std::string& startupId) {
  GVariant* id = g_variant_new_variant(g_variant_new_string(startupId.c_str()));
  return g_variant_new_array(G_VARIANT_TYPE_VARIANT, &id, 1);
}

}  // namespace

Forwarded forwardAction(const std::string& action, const std::string& startupId) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return Forwarded::noBus;
  }
  // The freedesktop application interface that GApplication serves: the same
  // call a launcher makes for a desktop entry's action. No auto-start: when
  // nobody owns the name, the answer is an error at once.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kAppId, kObjectPath, "org.freedesktop.Application", "ActivateAction",
      g_variant_new("(s@av@a{sv})", action.c_str(), parameters(startupId),
                    g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
      nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kForwardTimeoutMs, nullptr, &error);
  Forwarded result = Forwarded::delivered;
  if (reply) {
    g_variant_unref(reply);
  } else {
    bool nobody = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                  g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
    result = nobody ? Forwarded::notRunning : Forwarded::failed;
    g_clear_error(&error);
  }
  g_object_unref(bus);
  return result;
}

bool startDetachedWith(const std::string& program, const char* variable) {
  if (program.empty()) return false;
  gchar** env = g_environ_setenv(g_get_environ(), variable, "1", TRUE);
  const char* argv[] = {program.c_str(), nullptr};
  gboolean ok = g_spawn_async(nullptr, const_cast<char**>(argv), env,
                              static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL |
                                                       G_SPAWN_STDIN_FROM_DEV_NULL),
                              nullptr, nullptr, nullptr, nullptr);
  g_strfreev(env);
  return ok;
}

std::unique_ptr<Instance> Instance::claim(Claim& result) {
  auto impl = std::make_unique<Impl>();
  impl->app = g_application_new(kAppId, G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(impl->app, "activate", G_CALLBACK(onAppActivate), nullptr);
  for (const char* name : kActions) {
    GSimpleAction* action = g_simple_action_new(name, G_VARIANT_TYPE_STRING);
    g_signal_connect(action, "activate", G_CALLBACK(onActivate), impl.get());
    g_action_map_add_action(G_ACTION_MAP(impl->app), G_ACTION(action));
    g_object_unref(action);
  }
  GError* error = nullptr;
  if (!g_application_register(impl->app, nullptr, &error)) {
    g_clear_error(&error);
    result = Claim::noBus;
  } else {
    result = g_application_get_is_remote(impl->app) ? Claim::elsewhere : Claim::primary;
  }
  return std::unique_ptr<Instance>(new Instance(std::move(impl)));
}

Instance::Instance(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Instance::~Instance() { g_object_unref(impl_->app); }

void Instance::flush() {
  GDBusConnection* bus = g_application_get_dbus_connection(impl_->app);
  if (bus) g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

void Instance::setHandler(std::function<void(const std::string& action, const std::string& startupId)> onAction) {
  impl_->onAction = std::move(onAction);
}

}  // namespace selvary
