#include "platform/instance.h"

#include <gdk/gdk.h>
#include <gio/gio.h>

#include <string>
#include <vector>

#include "platform/app_id.h"
#include "platform/ui_thread.h"

namespace selvary {
namespace {

constexpr const char* kObjectPath = "/org/venrald/Selvary";
constexpr int kForwardTimeoutMs = 10'000;

// Selvary's own way to hand over a command, beside the standard application
// interface: it answers whether the command was taken.
constexpr const char* kCommandsInterface = "org.venrald.Selvary.Commands";
constexpr const char* kOfferMethod = "Offer";
constexpr const char* kCommandsXml =
    "<node><interface name='org.venrald.Selvary.Commands'>"
    "<method name='Offer'><arg type='s' name='action' direction='in'/>"
    "<arg type='s' name='startup_id' direction='in'/><arg type='b' name='taken' direction='out'/></method>"
    "</interface></node>";

const char* const kActions[] = {kListenAction, kShowAgainAction, kStopAction, kRemoveAction, kWindowAction,
                                kListenDayAction};

}  // namespace

struct Instance::Impl {
  GApplication* app = nullptr;
  std::function<void(const std::string&, const std::string&, const Answer&)> onAction;
  // Commands that came while the program was still starting (the name is
  // owned early, the handler is set once the rest is up): they wait for the
  // handler instead of being turned away as if another command were running.
  // Only touched on the UI thread.
  struct Waiting {
    std::string action;
    std::string startupId;
    GDBusMethodInvocation* invocation = nullptr;  // null for a plain action
  };
  std::vector<Waiting> waiting;
  GDBusConnection* bus = nullptr;
  GDBusNodeInfo* commands = nullptr;
  guint registration = 0;
};

namespace {

void onActivate(GSimpleAction* action, GVariant* parameter, gpointer data) {
  auto* impl = static_cast<Instance::Impl*>(data);
  if (!impl->onAction) {
    impl->waiting.push_back({g_action_get_name(G_ACTION(action)),
                             parameter ? g_variant_get_string(parameter, nullptr) : "", nullptr});
    return;
  }
  // On the next turn of the loop: the caller's answer is queued when this
  // handler returns, and stop or remove may end the process right after the
  // action is handed on (the end flushes what is queued).
  std::string name = g_action_get_name(G_ACTION(action));
  std::string startupId = parameter ? g_variant_get_string(parameter, nullptr) : "";
  desktop::dispatch([impl, name, startupId] { impl->onAction(name, startupId, [](bool) {}); });
}

// Hands an offered command to the handler and answers the caller exactly
// once (not taken, if the handler never says). A null invocation is a plain
// action, which no one waits to hear about.
void handOn(Instance::Impl* impl, const std::string& action, const std::string& startupId,
            GDBusMethodInvocation* invocation) {
  bool answered = !invocation;
  Answer answer = [invocation, &answered](bool taken) {
    if (answered) return;
    answered = true;
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", taken));
  };
  impl->onAction(action, startupId, answer);
  answer(false);
}

// Offer: on the UI thread, where the answer is queued before the command can
// start (and, with stop or remove, end the process, which flushes it).
void onCommandsCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* impl = static_cast<Instance::Impl*>(data);
  if (g_strcmp0(method, kOfferMethod) != 0) {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    return;
  }
  const gchar* action = nullptr;
  const gchar* startupId = nullptr;
  g_variant_get(parameters, "(&s&s)", &action, &startupId);
  // Answered once the handler has the command.
  if (!impl->onAction) impl->waiting.push_back({action, startupId, invocation});
  else handOn(impl, action, startupId, invocation);
}

const GDBusInterfaceVTable kCommandsVTable = {onCommandsCall, nullptr, nullptr, {}};

// A plain start forwarded by GApplication's own launcher code; Selvary's own
// second starts never send it, but an "activate" without a handler would warn.
void onAppActivate(GApplication*, gpointer) {}

// The action's one parameter: the startup id.
GVariant* parameters(const std::string& startupId) {
  GVariant* id = g_variant_new_variant(g_variant_new_string(startupId.c_str()));
  return g_variant_new_array(G_VARIANT_TYPE_VARIANT, &id, 1);
}

bool nobodyThere(const GError* error) {
  return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

// The freedesktop application interface that GApplication serves: the same
// call a launcher makes for a desktop entry's action. It says nothing of
// whether the action was taken.
Forwarded activateAction(GDBusConnection* bus, const std::string& action, const std::string& startupId) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kAppId, kObjectPath, "org.freedesktop.Application", "ActivateAction",
      g_variant_new("(s@av@a{sv})", action.c_str(), parameters(startupId),
                    g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
      nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kForwardTimeoutMs, nullptr, &error);
  if (reply) {
    g_variant_unref(reply);
    return Forwarded::delivered;
  }
  Forwarded result = nobodyThere(error) ? Forwarded::notRunning : Forwarded::failed;
  g_clear_error(&error);
  return result;
}

}  // namespace

Forwarded forwardAction(const std::string& action, const std::string& startupId) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return Forwarded::noBus;
  }
  // No auto-start: when nobody owns the name, the answer is an error at once.
  GVariant* reply = g_dbus_connection_call_sync(bus, kAppId, kObjectPath, kCommandsInterface, kOfferMethod,
                                                g_variant_new("(ss)", action.c_str(), startupId.c_str()),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                kForwardTimeoutMs, nullptr, &error);
  Forwarded result = Forwarded::delivered;
  if (reply) {
    gboolean taken = FALSE;
    g_variant_get(reply, "(b)", &taken);
    g_variant_unref(reply);
    result = taken ? Forwarded::delivered : Forwarded::dropped;
  } else if (nobodyThere(error)) {
    result = Forwarded::notRunning;
  } else if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
             g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
             g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT)) {
    // A running Selvary of an earlier version: the standard call, as it knew.
    result = activateAction(bus, action, startupId);
  } else {
    result = Forwarded::failed;
  }
  g_clear_error(&error);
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

std::string launchFeedbackId() {
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    const char* v = g_getenv(name);
    if (v && *v) return v;
  }
  return {};
}

void endLaunchFeedback(const std::string& id) {
  if (!id.empty()) gdk_notify_startup_complete_with_id(id.c_str());
}

std::unique_ptr<Instance> Instance::claim(Claim& result) {
  auto impl = std::make_unique<Impl>();
  // On the bus connection GApplication is about to use, before it takes the
  // name: whoever finds the name finds the interface too.
  impl->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  impl->commands = g_dbus_node_info_new_for_xml(kCommandsXml, nullptr);
  if (impl->bus && impl->commands) {
    impl->registration = g_dbus_connection_register_object(impl->bus, kObjectPath, impl->commands->interfaces[0],
                                                           &kCommandsVTable, impl.get(), nullptr, nullptr);
  }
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

Instance::~Instance() {
  if (impl_->registration) g_dbus_connection_unregister_object(impl_->bus, impl_->registration);
  if (impl_->commands) g_dbus_node_info_unref(impl_->commands);
  if (impl_->bus) g_object_unref(impl_->bus);
  g_object_unref(impl_->app);
}

void Instance::flush() {
  GDBusConnection* bus = g_application_get_dbus_connection(impl_->app);
  if (bus) g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

void Instance::setHandler(
    std::function<void(const std::string& action, const std::string& startupId, const Answer& answer)> onAction) {
  impl_->onAction = std::move(onAction);
  std::vector<Impl::Waiting> waiting;
  waiting.swap(impl_->waiting);
  for (const Impl::Waiting& w : waiting) handOn(impl_.get(), w.action, w.startupId, w.invocation);
}

}  // namespace selvary
