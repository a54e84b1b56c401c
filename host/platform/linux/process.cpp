/*
 * Locates the running binary, starts another program with an optional extra environment variable,
 * takes such a variable back out, and ends the process.
 */
#include <glib.h>
#include <unistd.h>

#include <climits>

#include "platform/process.h"

namespace selvary::desktop {

std::string executablePath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  // readlink cuts a long path silently, so a completely filled buffer counts as failure and gives
  // an empty string.
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) return {};
  return std::string(buf, static_cast<size_t>(n));
}

bool startDetached(const std::string& path, const std::string& name, const std::string& value) {
  const char* argv[] = {path.c_str(), nullptr};
  gchar** env = g_get_environ();
  if (!name.empty()) env = g_environ_setenv(env, name.c_str(), value.c_str(), TRUE);
  // GLib reports a failed exec (a folder mounted noexec, say) as an error.
  bool started = g_spawn_async(nullptr, const_cast<char**>(argv), env, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                               nullptr);
  g_strfreev(env);
  return started;
}

void endProcess(int code) {
  // _exit skips atexit handlers and stdio's own flush, so buffered output would be lost.
  std::fflush(nullptr);
  _exit(code);
}

std::optional<std::string> takeEnvironment(const std::string& name) {
  const char* value = g_getenv(name.c_str());
  std::optional<std::string> out;
  // Copied before the unset, which can invalidate the pointer.
  if (value) out = value;
  g_unsetenv(name.c_str());
  return out;
}

}  // namespace selvary::desktop
