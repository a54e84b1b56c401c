#include <fcntl.h>
#include <sys/stat.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/process.h"
#include "platform/files.h"

namespace selvary::desktop {

std::string executablePath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) return {};
  return std::string(buf, static_cast<size_t>(n));
}

namespace {

constexpr mode_t kProgramMode = 0755;

// Makes a rename in the folder durable; failures are ignored (the file itself
// is already whole).
void syncFolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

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

std::optional<FileId> copyFile(const std::string& from, const std::string& to) {
  // A copy that runs (and so is in use) cannot be opened for writing ("Text
  // file busy"): it stays as it is, and starting it ends at the claim of the
  // application ID on the session bus.
  int probe = open(to.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (probe < 0 && errno == ETXTBSY) return std::nullopt;
  if (probe >= 0) close(probe);

  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return std::nullopt;
  // Written beside the target and renamed over it only when complete: a copy
  // cut short (a full disk) must never be left where it would be started.
  // Whatever has the .part name (a file cut short, or a link planted there) is
  // removed, never written through.
  std::string part = to + ".part";
  unlink(part.c_str());
  int out = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kProgramMode);
  bool ok = out >= 0;
  struct stat st {};
  if (ok) {
    // Synced before the rename: after a power cut the name leads to the whole
    // program or to the old one, never to an empty file.
    ok = fchmod(out, kProgramMode) == 0 && copyAll(in, out) && fsync(out) == 0 && fstat(out, &st) == 0;
    ok = close(out) == 0 && ok;
  }
  close(in);
  if (ok) ok = rename(part.c_str(), to.c_str()) == 0;
  if (!ok) {
    if (out >= 0) unlink(part.c_str());
    return std::nullopt;
  }
  syncFolderOf(to);
  return FileId{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

std::optional<FileId> fileAt(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileId{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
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

void endProcess(int code) {
  std::fflush(nullptr);
  _exit(code);
}

std::optional<std::string> takeEnvironment(const std::string& name) {
  const char* value = g_getenv(name.c_str());
  std::optional<std::string> out;
  if (value) out = value;
  g_unsetenv(name.c_str());
  return out;
}

}  // namespace selvary::desktop
