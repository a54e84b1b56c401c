// The single instance on a private session bus, while the program is still
// starting: its name is owned, its loop turns, but the handler of commands is
// not set yet. What later starts hand over then must wait for the handler and
// reach the command loop, not be let go as if another command were running.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/command_loop.h"
#include "app/commands/commands.h"
#include "app/ui/quote_window.h"
#include "platform/app_id.h"
#include "platform/instance.h"
#include "platform/ui_thread.h"

namespace selvary {
namespace {

constexpr const char* kObjectPath = "/org/venrald/Selvary";
constexpr const char* kMarkPath = "/org/venrald/SelvaryTest";
constexpr const char* kMarkXml =
    "<node><interface name='org.venrald.SelvaryTest'><method name='Mark'/></interface></node>";
constexpr auto kLimit = std::chrono::seconds(10);

// Turns the UI thread's loop until done() or the limit.
bool spinUntil(const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + kLimit;
  while (!done() && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE), g_usleep(1000);
  return done();
}

// An object on the instance's own connection whose one method says it was
// called: calls to one connection's objects are handled on the UI thread in
// the order they came, so once a mark sent after a command is handled, the
// command has been handled too.
struct Mark {
  bool called = false;
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kMarkXml, nullptr);
  guint id = 0;
  GDBusConnection* bus = nullptr;

  explicit Mark(GDBusConnection* connection) : bus(connection) {
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
           GDBusMethodInvocation* invocation, gpointer self) {
          static_cast<Mark*>(self)->called = true;
          g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        nullptr, nullptr, {}};
    id = g_dbus_connection_register_object(bus, kMarkPath, info->interfaces[0], &vtable, this, nullptr, nullptr);
  }
  ~Mark() {
    g_dbus_connection_unregister_object(bus, id);
    g_dbus_node_info_unref(info);
  }
};

// A later start's call, sent without waiting for its answer.
struct Call {
  std::optional<bool> taken;  // Offer's answer, once it came
  bool answered = false;
  std::string error;
};

void send(GDBusConnection* client, const char* path, const char* interface, const char* method, GVariant* args,
          Call* call) {
  g_dbus_connection_call(
      client, kAppId, path, interface, method, args, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 10'000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* c = static_cast<Call*>(data);
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        c->answered = true;
        if (!reply) {
          c->error = error->message;
          g_clear_error(&error);
          return;
        }
        if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(b)"))) {
          gboolean taken = FALSE;
          g_variant_get(reply, "(b)", &taken);
          c->taken = taken;
        }
        g_variant_unref(reply);
      },
      call);
}

class StartingInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop::markUiThread();
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
    GError* error = nullptr;
    client_ = g_dbus_connection_new_for_address_sync(
        g_test_dbus_get_bus_address(bus_),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    ASSERT_TRUE(client_) << (error ? error->message : "");
  }
  // The bus is stopped, not taken down: the shared connection lives on
  // until the process ends.
  void TearDown() override {
    if (client_) g_object_unref(client_);
    g_test_dbus_stop(bus_);
    g_object_unref(bus_);
  }

  GTestDBus* bus_ = nullptr;
  GDBusConnection* client_ = nullptr;
};

TEST_F(StartingInstance, CommandsOfferedBeforeTheHandlerWaitForItAndAreTaken) {
  Instance::Claim claim;
  std::unique_ptr<Instance> instance = Instance::claim(claim);
  ASSERT_EQ(claim, Instance::Claim::primary);
  g_autoptr(GDBusConnection) own = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_TRUE(own);
  Mark mark(own);

  // `selvary --stop` (the command line's call, which answers), then the
  // applications menu's "Hear today's quote" (the standard action, which
  // does not), then the mark; the loop turns and handles all three with no
  // handler set.
  Call stop, listen, marked;
  send(client_, kObjectPath, "org.venrald.Selvary.Commands", "Offer", g_variant_new("(ss)", "stop", ""), &stop);
  GVariant* noId = g_variant_new_variant(g_variant_new_string(""));
  send(client_, kObjectPath, "org.freedesktop.Application", "ActivateAction",
       g_variant_new("(s@av@a{sv})", "listen", g_variant_new_array(G_VARIANT_TYPE_VARIANT, &noId, 1),
                     g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
       &listen);
  send(client_, kMarkPath, "org.venrald.SelvaryTest", "Mark", nullptr, &marked);
  ASSERT_TRUE(spinUntil([&] { return mark.called; }));

  // Then the rest of the program is up: the handler as the program sets it,
  // with the command loop not yet waiting for its first command.
  ClickGate gate;
  QuoteWindow window(QuoteWindowOps{});
  std::vector<std::string> handed;
  instance->setHandler([&](const std::string& action, const std::string& startupId, const Answer& answer) {
    handed.push_back(action);
    onBusAction(action, startupId, window, gate, answer);
  });
  ASSERT_TRUE(spinUntil([&] { return stop.answered; }));
  EXPECT_EQ(stop.error, "");
  EXPECT_EQ(stop.taken, std::optional<bool>(true));
  // Both reached the handler in the order they came; the command loop gets
  // the first, and the second, which came while it was taken, is let go.
  spinUntil([&] { return handed.size() == 2; });
  EXPECT_EQ(handed, (std::vector<std::string>{"stop", "listen"}));
  if (stop.taken != std::optional<bool>(true)) return;  // nothing for the loop to take
  ASSERT_FALSE(gate.idle());
  EXPECT_EQ(gate.next(), Command::stop);
}

}  // namespace
}  // namespace selvary
