#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/refresh.h"

namespace selvary {
namespace {

// The data folder and any parent made for it are the user's alone.
constexpr mode_t kFolderMode = 0700;

std::string join(std::string base, const std::string& name) {
  if (base.empty()) return name;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base.back() != '/') base += '/';
  return base + name;
}

// A relative HOME would put the user's files under whatever folder the
// program was started in, and the autostart entry would name a path that
// means nothing at login: it is ignored like a relative XDG_DATA_HOME.
std::string userHome() {
  if (const char* h = std::getenv("HOME"); h && *h == '/') return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "";
}

// Like mkdir -p: each missing folder along the path, ignoring failures (the
// caller finds out when it writes into the folder).
void makeFolders(const std::string& path) {
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      if (part.empty() || part.back() == '/') continue;
      if (mkdir(part.c_str(), kFolderMode) != 0 && errno != EEXIST) return;
    }
  }
}

}  // namespace

std::string dataHome() {
  // The XDG base directory rules ignore a relative XDG_DATA_HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return xdg;
  return join(userHome(), ".local/share");
}

std::string configHome() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return xdg;
  return join(userHome(), ".config");
}

std::string home() {
  // Only absolute bases count: a relative one would name another folder in
  // every working folder, and the autostart entry could not be started from
  // it. An empty or relative LOCALAPPDATA is ignored like an unset one.
  const char* local = std::getenv("LOCALAPPDATA");
  std::string path = join(local && *local == '/' ? std::string(local) : dataHome(), kHomeName);
  makeFolders(path);
  return path;
}

}  // namespace selvary
