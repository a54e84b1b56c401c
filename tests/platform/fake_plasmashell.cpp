// Stands in for plasmashell in tests (the real one is hundreds of megabytes
// of packages): owns org.kde.plasmashell on the session bus and serves
// /PlasmaShell org.kde.PlasmaShell.evaluateScript. Each script is written to
// RECORD_FILE and run by COMMAND (given the script on standard input); the
// command's output is the answer, as plasmashell answers with what the
// script printed. A command that fails makes the call fail.
//
//   fake_plasmashell RECORD_FILE COMMAND [ARG...]
//
// Prints "ready" on standard output once it owns the name.
#include <cstdio>

#include "fake_service.h"

namespace {

constexpr const char* kName = "org.kde.plasmashell";
constexpr const char* kPath = "/PlasmaShell";
constexpr const char* kInterfaceXml = R"(
<node>
  <interface name="org.kde.PlasmaShell">
    <method name="evaluateScript">
      <arg type="s" direction="in"/><arg type="s" direction="out"/>
    </method>
  </interface>
</node>)";

const char* recordFile = nullptr;
char** command = nullptr;

void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
            GDBusMethodInvocation* call, gpointer) {
  const gchar* script = nullptr;
  g_variant_get(params, "(&s)", &script);
  g_file_set_contents(recordFile, script, -1, nullptr);
  GError* error = nullptr;
  GSubprocess* p = g_subprocess_newv(command, static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE |
                                                                            G_SUBPROCESS_FLAGS_STDOUT_PIPE),
                                     &error);
  gchar* out = nullptr;
  if (p && g_subprocess_communicate_utf8(p, script, nullptr, &out, nullptr, &error) &&
      g_subprocess_get_if_exited(p) && g_subprocess_get_exit_status(p) == 0) {
    g_dbus_method_invocation_return_value(call, g_variant_new("(s)", out ? out : ""));
  } else {
    g_dbus_method_invocation_return_dbus_error(call, "org.kde.plasmashell.Error",
                                               error ? error->message : (out ? out : "the script failed"));
  }
  g_free(out);
  if (error) g_error_free(error);
  if (p) g_object_unref(p);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fake_plasmashell RECORD_FILE COMMAND [ARG...]\n");
    return 2;
  }
  recordFile = argv[1];
  command = argv + 2;
  fake_service::Service service{"fake_plasmashell", kName, kPath, kInterfaceXml, onCall};
  return fake_service::run(service);
}
