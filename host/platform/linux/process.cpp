#include <fcntl.h>
#include <sys/stat.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "desktop.h"

namespace selvary::desktop {

std::string executablePath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) return {};
  return std::string(buf, static_cast<size_t>(n));
}

namespace {

bool writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool copyAll(int in, int out) {
  char buf[1 << 16];
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!writeAll(out, buf, static_cast<size_t>(n))) return false;
  }
}

}  // namespace

void copyFile(const std::string& from, const std::string& to) {
  // A copy that runs (and so is in use) cannot be opened for writing ("Text
  // file busy"): it stays as it is, and starting it ends at the claim of the
  // application ID on the session bus.
  int probe = open(to.c_str(), O_WRONLY | O_CLOEXEC);
  if (probe < 0 && errno == ETXTBSY) return;
  if (probe >= 0) close(probe);

  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  // Written beside the target and renamed over it only when complete: a copy
  // cut short (a full disk) must never be left where it would be started.
  std::string part = to + ".part";
  int out = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  bool ok = out >= 0;
  if (ok) {
    ok = fchmod(out, 0755) == 0 && copyAll(in, out);
    ok = close(out) == 0 && ok;
  }
  close(in);
  if (ok) ok = rename(part.c_str(), to.c_str()) == 0;
  if (!ok) unlink(part.c_str());
}

bool fileExists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR); }

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (a.empty() || b.empty() || stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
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

}  // namespace selvary::desktop
