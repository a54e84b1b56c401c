#include "platform/linux/xdg_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files.h"

namespace selvary {
namespace {

// A relative HOME would put the user's files under whatever folder the
// program was started in, and the autostart entry would name a path that
// means nothing at login: it is ignored like a relative XDG_DATA_HOME.
std::string userHome() {
  if (const char* h = std::getenv("HOME"); h && *h == '/') return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "";
}

// The XDG base directory rules ignore a relative value.
std::string base(const char* variable, const char* underHome) {
  if (const char* v = std::getenv(variable); v && *v == '/') return v;
  return desktop::joinPath(userHome(), underHome);
}

}  // namespace

std::string dataHome() { return base("XDG_DATA_HOME", ".local/share"); }

std::string configHome() { return base("XDG_CONFIG_HOME", ".config"); }

}  // namespace selvary
